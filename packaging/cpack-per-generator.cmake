# Read by cpack once for every package kind it makes. Each kind carries the bundle-type marker
# of its own kind, and only the Debian package the Debian documentation files; any other kind
# gets the program alone.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL lantel debian_docs bundle_deb)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL lantel bundle_rpm)
else()
  set(CPACK_COMPONENTS_ALL lantel)
endif()
