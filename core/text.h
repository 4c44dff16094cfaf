#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Cell texts are 8-bit byte strings, kept exactly as read from a file.
// These are the integer conversions and trimming the editor applies to them.

// Decimal digits with a leading "-" for negatives; no plus, no padding.
QByteArray IntToStr(int32_t value);

// Blanks (code 32) at the start are skipped; then a sign and decimal digits
// that fit a signed 32-bit integer, or without sign a hex value after "$",
// "x", "X", "0x" or "0X" that fits 32 bits (taken as signed). Nothing may
// follow. Throws EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(QByteArrayView text);

// Same rule; false instead of the exception.
bool tryStrToInt(QByteArrayView text, int32_t &value);

// 0 to 15 for a hexadecimal digit of either case, -1 for anything else.
int hexDigitValue(char c);

// Removes every character of code 0 to 32 from both ends.
QByteArray Trim(QByteArrayView text);
// The same, as a view into `text`.
QByteArrayView trimmedView(QByteArrayView text);

// How the 8-bit bytes of a cell are shown on screen: UTF-8 where they are
// valid UTF-8, otherwise one character per byte (Latin-1).
QString displayText(QByteArrayView bytes);

// Bytes for a text the user typed (the host's encoding, UTF-8).
QByteArray typedBytes(const QString &text);
