#pragma once
// "ignis.traffic.comm": the suite's traffic scanner, which checks mail received over POP3 and sent
// over SMTP. It hands out listeners; a listener delivers the scanner's messages (message-bus
// messages with the string values "module" and "method" and, for an infected mail, the binary
// record "data") to the callback registered on it.

#include <cstdint>

#include "bus/msgbus.h"
#include "host/guid.h"
#include "host/qv_base.h"

inline constexpr const char16_t* kIgnisTrafficCommName = u"ignis.traffic.comm";

namespace ignis {

inline constexpr const char* kTrafficModule = "ignis.traffic";
inline constexpr const char* kEmailInfectedItemMethod = "email_infected_item";

// Threads: the callback runs on the scanner's threads, several at once; `message` is borrowed for
// the call. Once the component's remove_listener returns for a listener, no call of its callback
// runs on another thread or will start (one that removes its own listener is not waited for), and
// the listener must not be used again.
class ilistener {
 public:
  // Slot 1: from now on `callback` runs with each of the scanner's messages and `context`. 0 on
  // success.
  virtual uint32_t set_callback(msgbus::message_callback callback, void* context) = 0;

 protected:
  ~ilistener() = default;
};

class icomm : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{DECD741D-DC37-8CCA-7346-34DFD070422F}");

  virtual uint32_t reserved2() = 0;
  virtual uint32_t reserved3() = 0;
  virtual uint32_t reserved4() = 0;
  virtual uint32_t reserved5() = 0;
  // Slot 6: a new listener, owned by the component until removed; null when none can be made.
  virtual ilistener* create_listener() = 0;
  // Slot 7: removes `listener` (see the threads above). 0, or 1168 for a listener it does not know.
  virtual uint32_t remove_listener(ilistener* listener) = 0;

 protected:
  ~icomm() = default;
};

}  // namespace ignis
