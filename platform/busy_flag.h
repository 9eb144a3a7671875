#pragma once
// A busy flag held for the length of a scope. Commands that let events run while they work (the head
// link's connects and sends, the panorama and strip sequences) set their flag on entry, so that a
// command that comes in meanwhile sees them busy, and the flag is cleared however the command ends, by
// return or by throw.

namespace calidarix {

class TBusyFlag {
public:
  explicit TBusyFlag(bool &flag) : flag_(flag) { flag_ = true; }
  ~TBusyFlag() { flag_ = false; }
  TBusyFlag(const TBusyFlag &) = delete;
  TBusyFlag &operator=(const TBusyFlag &) = delete;

private:
  bool &flag_;
};

} // namespace calidarix
