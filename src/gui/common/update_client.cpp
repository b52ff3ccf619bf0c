/*
 * Performs a blocking HTTP exchange with the update server. Fetch_Update_Answer connects, writes
 * the request and reads until the server closes, all within one shared time budget, then returns
 * the parsed body. Check_Version passes that body, empty on any failure, to the version
 * comparison.
 */
#include "common/update_client.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include "app/profile.h"
#include "app/update_check.h"

namespace gui {

QString Fetch_Update_Answer(const QString& host, quint16 port, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    // Every step draws on the same remaining budget, which never goes below zero. For example,
    // with 5000 ms and 1200 ms elapsed, 3800 ms are left for the next wait.
    auto left = [&] { return std::max(0, timeout_ms - static_cast<int>(clock.elapsed())); };

    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(left())) {
        return {};
    }
    const std::string request =
        core::app::Update_Check_Request(host.toStdString(), core::app::kSoftwareCode);
    socket.write(request.data(), static_cast<qint64>(request.size()));
    if (!socket.waitForBytesWritten(left())) {
        return {};
    }
    // HTTP/1.0: the server closes the connection after the answer.
    QByteArray answer;
    // The answer is capped at 1 MiB (1,048,576 bytes).
    constexpr qsizetype kMaxAnswer = 1 << 20;
    while (socket.state() == QAbstractSocket::ConnectedState && left() > 0 &&
           answer.size() < kMaxAnswer) {
        if (socket.waitForReadyRead(left())) {
            answer += socket.readAll();
        } else if (socket.state() == QAbstractSocket::ConnectedState) {
            return {};  // time-out
        }
    }
    // A connection still open here means the budget ran out or the size cap was reached.
    if (socket.state() == QAbstractSocket::ConnectedState) {
        return {};  // time-out or an answer far too large
    }
    // Bytes that arrived together with the close are collected here.
    answer += socket.readAll();
    const auto body = core::app::Http_Body(
        std::string_view(answer.constData(), static_cast<std::size_t>(answer.size())));
    // A missing body becomes an empty string, the same result as a network failure.
    return body ? QString::fromUtf8(body->data(), static_cast<qsizetype>(body->size())) : QString();
}

bool Check_Version(const AppContext& ctx) {
    // The default time-out of 5000 ms applies.
    const QString answer = Fetch_Update_Answer(ctx.web_host, ctx.web_port);
    return core::app::Newer_Version_In(answer.toStdString(), core::app::kProgramVersion);
}

}  // namespace gui
