#pragma once

#include "editor/ReferenceLists.h"

#include <QComboBox>
#include <QList>
#include <QString>

// The picker's box: as wide as kPickerChars characters and an icon, whatever its entries.
// It gives the size QComboBox::AdjustToMinimumContentsLengthWithIcon gives, without the
// popup list that policy builds for every box at once; the list is built when first opened.
class SlotPickerBox : public QComboBox
{
public:
    static constexpr int kPickerChars = 16;

    explicit SlotPickerBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QSize m_hint;
};

// A weapon or grenade picker: entries with the reference identifier as item data.
namespace slotpicker {

// Replaces the entries without raising a selection change, and selects entry 0.
void fill(QComboBox* picker, const QList<classes::PickerEntry>& entries);

// The position to show for a slot's identifier text: the last entry from position 1 on
// whose identifier equals it, else 0. Empty text seeks identifier 0; text that is not a
// 16-bit whole number gives 0.
qint16 findPos(const QComboBox* picker, const QString& idText);

// The decimal text of the selected entry's identifier; empty when nothing is selected.
QString selectedIdText(const QComboBox* picker);

} // namespace slotpicker
