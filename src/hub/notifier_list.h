#pragma once
// The notifiers the hub runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/popup_table.h"
#include "hub/notifications.h"

namespace hub {

using NotifierList = std::vector<std::unique_ptr<INotificationsPlg>>;
// Makes the hub's notifiers; the production maker is ProductionNotifiers, tests supply their own.
using NotifierMaker = std::function<NotifierList()>;

// Every notifier of the product, in construction order. Constructors take no arguments and call
// nothing of the host.
NotifierList ProductionNotifiers();

// Every popup each production notifier shows: one table per notifier, in construction order.
std::vector<std::span<const popup::Popup>> ProductionPopups();

// Every product string the notifiers load, each once, in ascending order.
std::vector<uint32_t> ProductStringIds();

}  // namespace hub
