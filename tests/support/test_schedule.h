#pragma once
// How ctest runs this test process: alone on the machine, or side by side with other tests, each on an X
// display of its own from a pool.

namespace calidarix::test {

// ctest runs this test alone: it passes --alone to the suites that keep real time when the window
// tests run side by side, and the test main notes it here.
void NoteRunsAlone();

// Whether other tests may run beside this one: ctest handed it a display of its pool and did not say
// that it runs alone.
bool SharesTheMachine();

} // namespace calidarix::test
