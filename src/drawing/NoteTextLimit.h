#pragma once

#include <QString>
#include <QStringView>

// How much text a note holds. Every way text enters a note (paste, the editor box, a sheet archive)
// keeps to this bound, so that whatever a note holds its sheet's archive can store and read again.
namespace sketra::drawing {

// Characters (UTF-16 code units, as the note counts them): some fifty pages of plain text, far
// beyond a markup note, and small enough that a note's stored JSON stays well inside what the
// archive reader takes for one item.
inline constexpr qsizetype kMaxNoteTextLength = 100000;

// The most bytes one character of a note takes in the item's stored JSON (UTF-8): NUL is written
// as the six bytes \u0000; '"', '\' and '/' take two; any other character of the basic plane three
// at most, a surrogate pair four for its two code units.
inline constexpr qint64 kMaxStoredBytesPerNoteChar = 6;
// Room for every other member of the richest note (a callout: keys, numbers, colours, collapse
// state) as the program writes them; they take a few hundred bytes.
inline constexpr qint64 kNoteOtherMembersBytes = 4096;
// The largest item JSON a note the program made can be stored as.
inline constexpr qint64 kMaxNoteJsonBytes =
    kMaxNoteTextLength * kMaxStoredBytesPerNoteChar + kNoteOtherMembersBytes;

// How many leading characters of AText fit the bound: all of them when they fit, else the bound or
// one less, so that a surrogate pair is never split.
qsizetype NoteTextFit(QStringView AText);
// AText cut to the bound; ACut (when given) says whether anything was cut.
QString BoundNoteText(const QString& AText, bool* ACut = nullptr);

// What the user is told when text beyond the bound was not taken.
QString NoteTextTooLongMessage();

}  // namespace sketra::drawing
