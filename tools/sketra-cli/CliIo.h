#pragma once

#include <QString>
#include <QStringList>

// Terminal input and output of the command-line tool: UTF-8, with arguments and standard input that
// are not valid UTF-8 taken as GB18030 like the program's text files.
namespace sketra::cli {

QStringList DecodeArguments(int argc, char** argv);
QString ReadStandardInput();
void Out(const QString& text);  // to standard output, as is
void Err(const QString& line);  // one line to standard error, newline added

}  // namespace sketra::cli
