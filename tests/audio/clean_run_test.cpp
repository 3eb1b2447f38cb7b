// The real-time tests' rule (tests/support/clean_run.h): the results of the
// first run without an overrun are the test's, those of the runs before it
// are set aside, a run that passed in spite of its overruns stands, and three
// runs that all overran and failed fail the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/clean_run.h"

namespace {

// Plays runs with these overrun counts; each run fails a check, named by its
// number, from a thread of its own (as a driver's callback would), unless
// `passes` says it passes.
int gRun = 0;
std::vector<int> gOverruns;
std::vector<bool> gPasses;
void Play(const std::vector<int>& overruns, const std::vector<bool>& passes = {false, false, false}) {
    gRun = 0;
    gOverruns = overruns;
    gPasses = passes;
    testrt::JudgeFirstCleanRun([] {
        const int n = gRun++;
        if (!gPasses[static_cast<std::size_t>(n)]) std::thread([n] { ADD_FAILURE() << "check of run " << n; }).join();
        return gOverruns[static_cast<std::size_t>(n)];
    });
}

}  // namespace

TEST(CleanRun, TheFirstCleanRunIsJudgedAndTheRunsBeforeItAreSetAside) {
    struct Case {
        std::vector<int> overruns;
        int runs;
        const char* failure;
    };
    const Case cases[] = {
        {{0, 0, 0}, 1, "check of run 0"},
        {{2, 0, 0}, 2, "check of run 1"},
        {{1, 3, 0}, 3, "check of run 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(Play(c.overruns), c.failure);
        EXPECT_EQ(gRun, c.runs);
    }
}

TEST(CleanRun, ARunThatPassedInSpiteOfItsOverrunsStands) {
    Play({2, 0, 0}, {true, false, false});
    EXPECT_EQ(gRun, 1);
}

TEST(CleanRun, ThreeRunsWithOverrunsFail) {
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(Play({1, 1, 4}), "no run without an overrun in 3 runs");
    EXPECT_EQ(gRun, 3);
}

TEST(CleanRun, AFatalFailureOfTheCleanRunStaysFatal) {
    EXPECT_FATAL_FAILURE_ON_ALL_THREADS(testrt::JudgeFirstCleanRun([] {
        [] { FAIL() << "the run could not start"; }();
        return 0;
    }),
                                        "the run could not start");
}
