/*
 * Hands a callable to a new thread of the wanted stack size through a job on the caller's stack,
 * waits for it, and reads the outcome back from that job.
 */
#include "context_thread.h"

#include <pthread.h>

#include <memory>

namespace tessmora {
namespace {

struct Job {
    const std::function<void()>& work;
    bool failed = false;
};

void* runJob(void* data) {
    auto* job = static_cast<Job*>(data);
    // An exception leaving the thread's start routine would terminate the whole program, so it
    // ends here as a flag.
    try {
        job->work();
    } catch (...) {
        job->failed = true;
    }
    return nullptr;
}

struct AttrDeleter {
    void operator()(pthread_attr_t* attr) const { pthread_attr_destroy(attr); }
};

}  // namespace

std::expected<void, ThreadFailure> runOnThreadWithStack(std::size_t stackSize, const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return std::unexpected(ThreadFailure::notCreated);
    const std::unique_ptr<pthread_attr_t, AttrDeleter> ownedAttributes(&attributes);
    if (pthread_attr_setstacksize(&attributes, stackSize) != 0) return std::unexpected(ThreadFailure::notCreated);
    Job job{work};
    pthread_t thread;
    if (pthread_create(&thread, &attributes, runJob, &job) != 0) return std::unexpected(ThreadFailure::notCreated);
    // `job` and `work` are borrowed by the thread, so returning before it ends would leave them
    // dangling.
    pthread_join(thread, nullptr);
    if (job.failed) return std::unexpected(ThreadFailure::workFailed);
    return {};
}

}  // namespace tessmora
