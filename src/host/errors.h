#pragma once
// Windows error numbers: every operation across the host boundary answers one of these, 0 for success.

#include <cstdint>

namespace winerr {

inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kInvalidData = 13;
inline constexpr uint32_t kOutOfMemory = 14;
inline constexpr uint32_t kGenFailure = 31;  // general failure; also "nothing sent" / "not available"
inline constexpr uint32_t kNotSupported = 50;
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kInsufficientBuffer = 122;
inline constexpr uint32_t kModNotFound = 126;
inline constexpr uint32_t kProcNotFound = 127;
inline constexpr uint32_t kBadArguments = 160;
inline constexpr uint32_t kBadPathName = 161;
inline constexpr uint32_t kBadExeFormat = 193;
inline constexpr uint32_t kFileTooLarge = 223;
inline constexpr uint32_t kMoreData = 234;
inline constexpr uint32_t kAppInitFailure = 575;  // a library the operation needs could not be started
inline constexpr uint32_t kTimeout = 1460;
inline constexpr uint32_t kNoInterface = 632;  // a protection interface is missing
inline constexpr uint32_t kNotFound = 1168;
inline constexpr uint32_t kFunctionFailed = 1627;
inline constexpr uint32_t kInvalidState = 5023;  // a call the object's current state does not allow

// HRESULT the logging library's no-op writer answers when nothing is bound (E_NOINTERFACE).
inline constexpr uint32_t kHresultNoInterface = 0x80004002u;

}  // namespace winerr
