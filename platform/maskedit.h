#pragma once
// Placeholder until the nine-position field lands.
#include <QLineEdit>
class TMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    QByteArray Text() const { return QLineEdit::text().toLatin1().leftJustified(9, ' ', true); }
    void setText(const QString &t) { QLineEdit::setText(t); }
    void setText(const QByteArray &t) { setText(QByteArrayView(t)); }
    void setText(QByteArrayView t) { QLineEdit::setText(QString::fromLatin1(t.toByteArray().leftJustified(9, ' ', true))); }
};
