/*
 * Tests the scheduler fixture end to end through the CUPS client library. A job sent raw to a
 * listener queue arrives byte for byte and completes. A job sent to a null queue completes without
 * producing anything next_job can return.
 */
#include "testing/cups_scheduler.h"

#include <cups/cups.h>

namespace testing_support {
namespace {

int submit(const char* queue, const std::string& bytes) {
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, "fixture", 0, nullptr);
    // A non-positive id means no job was created; returning 0 lets the caller's assertion report
    // it.
    if (job <= 0) return 0;
    cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, "doc", CUPS_FORMAT_RAW, 1);
    cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size());
    cupsFinishDocument(CUPS_HTTP_DEFAULT, queue);
    return job;
}

using CupsSchedulerFixture = CupsSchedulerTest;

TEST_F(CupsSchedulerFixture, ListenerQueueDeliversTheJobBytesAndNullQueueCompletes) {
    cups_->add_listener_queue("wire");
    cups_->add_null_queue("sink");
    cups_->set_default("sink");
    EXPECT_STREQ(cupsGetDefault(), "sink");

    // The explicit length of 8 keeps the embedded zero byte and everything after it.
    const std::string bytes("raw\0\x1b@\xff\n", 8);
    int job = submit("wire", bytes);
    ASSERT_GT(job, 0) << cupsLastErrorString();
    auto got = cups_->next_job();
    ASSERT_TRUE(got) << cups_->error_log();
    EXPECT_EQ(*got, bytes);
    EXPECT_EQ(cups_->wait_job_done(job), "completed");

    int sunk = submit("sink", "gone");
    ASSERT_GT(sunk, 0);
    EXPECT_EQ(cups_->wait_job_done(sunk), "completed");
    // The null queue hands nothing on, so next_job gives up after 200 ms.
    EXPECT_FALSE(cups_->next_job(std::chrono::milliseconds(200)));
}

}  // namespace
}  // namespace testing_support
