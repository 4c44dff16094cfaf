#pragma once

#include <QByteArrayView>

class QTextDocument;

// Qt reads no rich text format, so the help viewer reads the part of it
// that help texts use: groups, paragraphs and line breaks, tabs and tab
// stops, bold, italic, underline, font sizes, the font and colour tables,
// paragraph alignment, indents and spacing, hidden text, \'hh escapes in the
// document's or the font's code page and \uN characters with \ucN
// fallbacks. Pictures, objects, document information, style sheets,
// headers, footers, footnotes, field instructions and every {\* ...}
// group are skipped.
//
// The files come from outside, so every entry point is a pure function of
// the bytes and its work is linear in their size: nesting deeper than 256
// groups drops what lies inside, and numbers are clamped. Qt lays out long
// words and paragraphs of many format runs in quadratic time, so a word of
// more than 1000 characters gets invisible break opportunities (U+200B), a
// paragraph keeps at most 256 runs (later format changes in it are
// dropped), and reading stops at 65536 runs and paragraphs or 1048576
// characters.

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
