#pragma once

#include <atomic>
#include <thread>

namespace oxlen {

// Keeps the A/B comparison store to one thread at a time without ever making the switching thread wait. A
// switch (any thread, the audio thread included) that finds the store held posts its slot and returns; the
// holder performs the posted switch before it lets the store go. A copy (editor thread) may wait for a switch in
// progress, which is one pass over the parameters.
//
// The store is held through `held_`; `postedSlot_` carries the latest switch not yet performed. Both use
// sequentially consistent operations: a poster that finds the store held and a holder that is letting it go must
// not both miss each other's write.
class ComparisonStoreGuard {
 public:
  // Any thread, never waits: switchTo(newSlot) runs now on this thread, or later on the thread holding the
  // store. When several switches are posted meanwhile only the latest is performed.
  template <typename SwitchTo>
  void SwitchOrPost(int newSlot, SwitchTo&& switchTo) {
    postedSlot_.store(newSlot);
    ServePosted(switchTo);
  }

  // Editor thread: runs work with the store held, waiting while another thread holds it, then performs any
  // switch posted meanwhile.
  template <typename Work, typename SwitchTo>
  void Hold(Work&& work, SwitchTo&& switchTo) {
    while (held_.exchange(true)) std::this_thread::yield();
    work();
    held_.store(false);
    ServePosted(switchTo);
  }

 private:
  static constexpr int kNothingPosted = -1;

  template <typename SwitchTo>
  void ServePosted(SwitchTo& switchTo) {
    while (postedSlot_.load() != kNothingPosted) {
      if (held_.exchange(true)) return;  // the holder serves it after its work
      for (int slot = postedSlot_.exchange(kNothingPosted); slot != kNothingPosted;
           slot = postedSlot_.exchange(kNothingPosted)) {
        switchTo(slot);
      }
      held_.store(false);
    }
  }

  std::atomic<bool> held_{false};
  std::atomic<int> postedSlot_{kNothingPosted};
};

}  // namespace oxlen
