#pragma once

#include <QString>

// Why a file of the user's data could not be written, as the user is told: "磁盘空间不足" for a full
// disk or quota, "数据文件夹只读" for a folder that cannot be written to, otherwise the system's own
// message. AErrno is the failing call's error number; when it is unknown (0), the folder AFolder is
// looked at instead, and "未知错误" is all that is left when it tells nothing either.
QString WriteFailureText(int AErrno, const QString& AFolder);
