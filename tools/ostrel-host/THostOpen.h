#pragma once

#include <QStringList>

// `ostrel-host open`: the host's side of one editor run. It opens the host's message endpoint,
// publishes it in a session of this run (a private copy of the signed-in session, kept in step
// with it), starts the program with that session and the project, logs every message the editor
// sends, and ends with the program's exit code.
//
// Each run has its own endpoint and its own session copy, so two runs at once (two projects of the
// same user) never take each other's endpoint away: each editor reaches the host that started it
// for as long as that host runs, and sees it gone (the endpoint stops listening) when it ends.
// Signing out removes the signed-in session, and with it every run's copy.
int RunHostOpen(const QStringList& AArgs);
