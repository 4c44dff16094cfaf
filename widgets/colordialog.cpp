#include "widgets/colordialog.h"

#include "widgets/usersettings.h"

#include <QColorDialog>
#include <QList>

TColorDialog::TColorDialog()
{
    isolateQtUserSettings();
}

TColorDialog::~TColorDialog()
{
    delete m_dialog;
}

bool TColorDialog::Execute(QWidget *parent)
{
    if (!m_dialog) {
        m_dialog = new QColorDialog(parent);
        // Before anything else: the native chooser ignores Qt's custom colours.
        m_dialog->setOption(QColorDialog::DontUseNativeDialog);
    } else if (m_dialog->parentWidget() != parent) {
        m_dialog->setParent(parent, m_dialog->windowFlags());
    }

    // Qt keeps custom colours edited in the dialog even after Cancel.
    QList<QColor> customColors;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        customColors.append(QColorDialog::customColor(i));

    const auto rgb = std::uint32_t(m_color);
    m_dialog->setCurrentColor(QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
    if (m_dialog->exec() != QDialog::Accepted) {
        for (int i = 0; i < customColors.size(); ++i)
            QColorDialog::setCustomColor(i, customColors.at(i));
        return false;
    }
    const QColor chosen = m_dialog->selectedColor();
    m_color = TColor(std::uint32_t(chosen.red()) | std::uint32_t(chosen.green()) << 8
                     | std::uint32_t(chosen.blue()) << 16);
    return true;
}
