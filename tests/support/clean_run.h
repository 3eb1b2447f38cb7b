// A test that plays in real time and needs a run without an overrun: on a
// machine loaded by other work a run can lose a block now and then through no
// fault of the code under test. Such a test plays up to kCleanRunTries runs,
// prints each run's overrun count, and judges the first run without an
// overrun in full; a run whose checks all passed in spite of its overruns
// stands too (they spoilt nothing the test looks at). With neither among
// them it fails. Header-only.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace testrt {

inline constexpr int kCleanRunTries = 3;

// `run` plays once with every check of the test in it and returns the
// overruns the run saw. The checks' results are held back until the count is
// known: those of the first clean run are the test's (a fatal one still ends
// the run where it stood), those of a run with overruns are only listed.
template <class Run>
void JudgeFirstCleanRun(Run&& run) {
    for (int i = 1; i <= kCleanRunTries; ++i) {
        ::testing::TestPartResultArray results;
        int overruns = 0;
        {
            const ::testing::ScopedFakeTestPartResultReporter hold(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            overruns = run();
        }
        int failed = 0;
        for (int k = 0; k < results.size(); ++k) {
            const ::testing::TestPartResult& r = results.GetTestPartResult(k);
            if (r.type() == ::testing::TestPartResult::kSuccess) continue;
            ++failed;
            if (overruns == 0) {
                ::testing::internal::AssertHelper(r.type(), r.file_name() ? r.file_name() : "", r.line_number(),
                                                  r.message()) = ::testing::Message();
            } else {
                std::printf("  set aside with the run: %s:%d: %s\n", r.file_name() ? r.file_name() : "",
                            r.line_number(), r.message());
            }
        }
        std::printf("real-time run %d of %d: %d overrun(s)%s\n", i, kCleanRunTries, overruns,
                    overruns && !failed ? ", every check passed" : "");
        std::fflush(stdout);
        if (overruns == 0 || failed == 0) return;
    }
    ADD_FAILURE() << "no run without an overrun in " << kCleanRunTries << " runs";
}

}  // namespace testrt
