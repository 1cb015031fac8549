#pragma once

#include "model/editor/ReferenceLists.h"

#include <QComboBox>
#include <QList>
#include <QString>

namespace gui {

// The picker's box: as wide as kPickerChars characters and an icon, whatever its entries.
// It gives the size QComboBox::AdjustToMinimumContentsLengthWithIcon gives, without the
// popup list that policy builds for every box at once; the list is built when first opened.
// Closed and without the focus it leaves the mouse wheel to the window: a wheel turned to
// scroll past it must not choose another weapon.
class SlotPickerBox : public QComboBox
{
public:
    static constexpr int kPickerChars = 16;

    explicit SlotPickerBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    mutable QSize m_hint;
};

// A weapon or grenade picker: entries with the reference identifier as item data.
namespace slotpicker {

// Replaces the entries without raising a selection change, and selects entry 0.
void fill(QComboBox* picker, const QList<model::classes::PickerEntry>& entries);

// The position of the entry that a slot's identifier text names: the last entry whose
// identifier equals it. -1 when no entry carries it, for empty text (no identifier at all)
// and for text that is not a 16-bit whole number.
qint16 findPos(const QComboBox* picker, const QString& idText);

// What a picker shows for a slot whose identifier no entry carries: "(none: 0)", "(not in
// the list: 99)", "(empty)" for a slot without a value.
QString missingText(const QString& idText);

// Shows the slot: the entry at pos, or, for -1, no entry and missingText in its place.
// Raises no selection change, so showing a class writes nothing into it.
void showSlot(QComboBox* picker, int pos, const QString& idText);
// Shows nothing: for no class shown.
void clearSlot(QComboBox* picker);

// The decimal text of the selected entry's identifier; empty when nothing is selected.
QString selectedIdText(const QComboBox* picker);

} // namespace slotpicker

} // namespace gui
