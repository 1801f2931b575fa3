#pragma once
// The unit of deferred work the host's event queue and serial executors run.

// Whoever holds a work item owns it: the queue takes ownership when it accepts the item, calls
// Execute on its own thread (once, or once per period for a periodic timer) and then Release.
class EqWorkItem {
 public:
  virtual ~EqWorkItem() = default;

  // Destroys the item. Owners that may hold a null item use ReleaseWorkItem instead.
  virtual void Release() { delete this; }

  // Runs the bound call.
  virtual void Execute() = 0;
};

inline void ReleaseWorkItem(EqWorkItem* item) {
  if (item != nullptr) item->Release();
}
