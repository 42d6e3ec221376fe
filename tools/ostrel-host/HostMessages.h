#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/ipc/TIpcMessage.h"

// The messages between the host and the editors: the six registered names and the two fixed numbers
// the editor posts to the host.
namespace HostMessages {

inline constexpr const char* kClose = "TOstrel#CloseMessage";
inline constexpr const char* kActive = "TOstrel#ActiveMessage";
inline constexpr const char* kLogin = "TOstrel#LoginMessage";
inline constexpr const char* kDeleteProject = "TOstrel#DeleteProjectMessage";
inline constexpr const char* kAddProjectPaper = "TOstrel#AddProjectPaperMessage";
inline constexpr const char* kUpdateProjectPaper = "TOstrel#UpdateProjectPaperMessage";
inline constexpr quint32 kReport = 5069;
inline constexpr quint32 kToCloudGroup = 5070;

// Registers the six names in this process, so that received ids can be named.
void RegisterAll();

// One line for the log: the registered name when known, else the number, and what the parameters
// mean for that message ("TOstrel#ActiveMessage reply: editor window 1234").
QString Describe(const TIpcMessage& AMessage);

// A `send` command line ("close", "activate --project 3", ... with --wparam/--lparam overrides) as
// the message to broadcast. AUserID is the signed-in user (0 when nobody is). nullopt with the
// reason in AError when the line is not a valid command.
std::optional<TIpcMessage> ParseSend(const QStringList& AArgs, qint32 AUserID, QString* AError);

// The commands `send` knows, for the usage text.
QString SendUsage();

}  // namespace HostMessages
