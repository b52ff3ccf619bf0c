#pragma once

#include <QString>

#include "common/app_context.h"

namespace gui {

// Sends the update check request and returns the answer's body; any failure (no network,
// refused connection, time-out, an answer other than 200) gives an empty text. Blocks the
// window thread for at most `timeout_ms`.
QString Fetch_Update_Answer(const QString& host, quint16 port, int timeout_ms = 5000);

// True when the maker's site announces a version newer than this program's.
bool Check_Version(const AppContext& ctx);

}  // namespace gui
