// The signals that ask the program to end reach the event loop through a pipe, never acted on in
// the handler itself.
#include "platform/EndSignals.h"

#include <csignal>
#include <poll.h>

#include <gtest/gtest.h>

namespace {

TEST(EndSignalsTest, EachSignalWakesTheWatcherAndIsTakenOnce) {
  const int pipe = TEndSignals::Install();
  ASSERT_GE(pipe, 0);
  EXPECT_EQ(TEndSignals::Install(), pipe) << "installed once";
  EXPECT_EQ(TEndSignals::Take(), 0) << "nothing asked yet";
  EXPECT_FALSE(TEndSignals::Requested());
  // Ctrl-C and Ctrl-\ ask as kill and logout do: none ends the process at once.
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signalNumber);
    // The process goes on: the handler only notes the request.
    ASSERT_EQ(raise(signalNumber), 0);
    pollfd wait{pipe, POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 2000), 1) << "the watcher wakes";
    EXPECT_EQ(TEndSignals::Take(), signalNumber);
    EXPECT_EQ(TEndSignals::Take(), 0) << "taken once";
    EXPECT_TRUE(TEndSignals::Requested()) << "remembered after the pipe was emptied";
  }
}

}  // namespace
