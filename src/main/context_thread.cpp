#include "main/context_thread.hpp"

#include <pthread.h>

#include <optional>
#include <string>

#include "app_context/app_context.hpp"
#include "app_context/embedded_assets.hpp"
#include "core/os_error.hpp"
#include "main/fatal.hpp"

namespace korvi::shell {
namespace {

// The pthread attribute record, destroyed with its scope.
class ThreadAttributes {
  public:
    ThreadAttributes() { pthread_attr_init(&attributes_); }
    ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
    pthread_attr_t* get() { return &attributes_; }

  private:
    pthread_attr_t attributes_;
};

void* thread_body(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return nullptr;
}

// Calls build_app_context with the embedded assets; the context is the thread's result.
fw::AppContext context_creation_thread() {
    auto context = config::build_app_context(config::embedded_assets());
    if (!context) fatal_stop("error while building the application context: " + context.error());
    return context->framework_context();
}

}  // namespace

void run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
    ThreadAttributes attributes;
    int error = pthread_attr_setstacksize(attributes.get(), stack_bytes);
    pthread_t thread;
    if (error == 0) error = pthread_create(&thread, attributes.get(), thread_body, &body);
    if (error != 0)
        fatal_stop("unable to create thread with 8MiB stack: " + core::os_error_text(error));
    pthread_join(thread, nullptr);
}

fw::AppContext build_context_on_context_thread() {
    std::optional<fw::AppContext> context;
    // The context thread's body: build the context and hand it back through `context`.
    auto context_thread_main = [&context] { context.emplace(context_creation_thread()); };
    run_on_thread_with_stack(kContextThreadStackBytes, context_thread_main);
    return std::move(*context);
}

}  // namespace korvi::shell
