#pragma once

#include <QByteArrayView>

class QTextDocument;

// Qt reads no rich text format, so the help viewer reads the part of it
// that help texts use: groups, paragraphs and line breaks, tabs, bold,
// italic, underline, font sizes, the font and colour tables, paragraph
// alignment, indents and spacing, hidden text, \'hh escapes in the
// document's or the font's code page and \uN characters with \ucN
// fallbacks. Pictures, objects, document information, style sheets,
// headers, footers, footnotes, field instructions and every {\* ...}
// group are skipped.
//
// The files come from outside, so every entry point is a pure function of
// the bytes: nesting deeper than 256 groups drops what lies inside, numbers
// are clamped, and reading stops after 131072 runs and paragraphs. The
// work is linear in the size of the data.

// Reads rich text into doc, replacing its content. False, with doc left
// untouched, when the data is not rich text: it does not begin with
// "{\rtf". Broken rich text (unbalanced or truncated) is read as far as
// it goes.
bool readRtf(QByteArrayView data, QTextDocument &doc);

// Reads plain text into doc, replacing its content: UTF-16 after its
// byte-order mark, UTF-8 where the data is valid UTF-8, Windows-1252
// otherwise. Lines end at CR LF, CR or LF. False, with doc left untouched,
// when the data is not text: it holds a NUL character.
bool readPlainText(QByteArrayView data, QTextDocument &doc);

// Rich text when it is, plain text otherwise; false when neither reads.
bool readHelpText(QByteArrayView data, QTextDocument &doc);
