# The sanitizer build (-DKORVI_SANITIZE=ON, a build tree of its own): every target of the
# tree compiled and linked with AddressSanitizer and UndefinedBehaviorSanitizer, any
# undefined behaviour fatal. Debug at -O1 keeps the reports' stacks readable at a speed the
# test suite can bear. The fuzz targets carry the same sanitizers in their own clang build,
# so they are not part of this tree (the benchmarks are left out by the configuring script).
set(korvi_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
add_compile_options(${korvi_sanitize_flags} -O1)
add_link_options(-fsanitize=address,undefined)
