#pragma once

#include <QLatin1StringView>

#include <cstdint>

// The request/answer protocol between a client and the application server.
//
// Each message is a frame: a 4-byte big-endian length, then that many bytes
// holding one CBOR map. Requests carry the protocol version under "v" and an
// operation under "op"; answers carry "ok" (true/false) and either the result
// fields or "error" with the server's message text.
namespace Protocol {

constexpr int Version = 1;
constexpr uint16_t DefaultPort = 1211;

// Frames larger than this are refused by the server (requests) ...
constexpr int64_t DefaultRequestLimit = 64 * 1024 * 1024;
// ... and by the client (answers: whole tables may travel in one packet).
constexpr int64_t DefaultAnswerLimit = 1024LL * 1024 * 1024;

namespace Key {
inline constexpr QLatin1StringView Version{"v"};
inline constexpr QLatin1StringView Op{"op"};
inline constexpr QLatin1StringView Ok{"ok"};
inline constexpr QLatin1StringView Error{"error"};
inline constexpr QLatin1StringView Method{"method"};
inline constexpr QLatin1StringView Args{"args"};
inline constexpr QLatin1StringView Params{"params"};
inline constexpr QLatin1StringView Result{"result"};
inline constexpr QLatin1StringView ParamCount{"paramCount"};
inline constexpr QLatin1StringView Provider{"provider"};
inline constexpr QLatin1StringView CommandText{"commandText"};
inline constexpr QLatin1StringView Packet{"packet"};
inline constexpr QLatin1StringView Delta{"delta"};
inline constexpr QLatin1StringView Errors{"errors"};
inline constexpr QLatin1StringView RowsAffected{"rowsAffected"};
inline constexpr QLatin1StringView Numbering{"numbering"};
inline constexpr QLatin1StringView Assigned{"assigned"};
inline constexpr QLatin1StringView Name{"name"};
inline constexpr QLatin1StringView Type{"type"};
inline constexpr QLatin1StringView Value{"value"};
inline constexpr QLatin1StringView Row{"row"};
inline constexpr QLatin1StringView Path{"path"};
inline constexpr QLatin1StringView Field{"field"};
inline constexpr QLatin1StringView Where{"where"};
} // namespace Key

namespace Op {
inline constexpr QLatin1StringView Prepare{"prepare"};     // method → parameter count
inline constexpr QLatin1StringView Call{"call"};           // method + args → params + result
inline constexpr QLatin1StringView Open{"open"};           // provider + params → packet
inline constexpr QLatin1StringView FetchParams{"fetchParams"}; // provider → parameter definitions
inline constexpr QLatin1StringView Execute{"execute"};     // provider + command text → rows affected
inline constexpr QLatin1StringView Apply{"apply"};         // provider + delta → reconcile errors
} // namespace Op

} // namespace Protocol
