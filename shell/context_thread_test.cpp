/*
 * Checks the three outcomes of running work on its own thread: done with the stack asked for,
 * ended by an exception, and never started.
 */
#include "context_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace tessmora {
namespace {

TEST(ContextThread, RunsTheWorkOnAThreadWithAnEightMiBStack) {
    std::size_t stackSize = 0;
    pthread_t worker{};
    const auto result = runOnThreadWithStack(contextStackSize, [&] {
        worker = pthread_self();
        pthread_attr_t attributes;
        // A failed ASSERT leaves only the lambda, with stackSize still 0, so the size check after
        // the join fails as well.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stackSize);
        pthread_attr_destroy(&attributes);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(contextStackSize, 8388608U);
    // At least, not exactly: the system may round a stack size up.
    EXPECT_GE(stackSize, contextStackSize);
    EXPECT_FALSE(pthread_equal(worker, pthread_self()));
}

TEST(ContextThread, WorkThatThrowsIsAFailure) {
    const auto result = runOnThreadWithStack(contextStackSize, [] { throw std::runtime_error("broken"); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ThreadFailure::workFailed);
}

TEST(ContextThread, ImpossibleStackIsNotCreated) {
    bool ran = false;
    const auto result = runOnThreadWithStack(1, [&] { ran = true; });  // below PTHREAD_STACK_MIN
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ThreadFailure::notCreated);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tessmora
