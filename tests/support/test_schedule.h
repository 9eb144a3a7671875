#pragma once
// How ctest runs this test process: side by side with any other tests, each on an X display of its own
// from a pool, or apart with only the other suites that keep real time beside it.

namespace calidarix::test {

// ctest runs this test apart: it passes --apart to the suites that keep real time when the window
// tests run side by side, and the test main notes it here.
void NoteRunsApart();

// Whether any other test may run beside this one: ctest handed it a display of its pool and did not
// say that it runs apart.
bool SharesTheMachine();

} // namespace calidarix::test
