// A link acts once for one click, as a button does, whatever the user does
// with the rest of that click. A link acts on the press (a link cell of a
// grid) or on the release (a link label), and the window it opens, or the box
// it shows, is then under the pointer: the second press of a double click,
// the double click that the window system makes of it, the moves while it is
// held and its release would land in that window (a row double click that
// letters a line, a search button, another link, a tab that takes the
// keyboard). The whole rest of the click is the link's: none of it reaches a
// window or a control, wherever it lands, and the keyboard stays where the
// link put it. A press beyond the double-click interval or distance of the
// click's press is a new click and goes where it is aimed.
#pragma once

class QWidget;

// Called by a link while it acts on the mouse click in progress (from the
// handling of its press or release, before it opens anything): the rest of
// that click is kept from every window. `lien` (the grid, the label) still
// has the release of its own press. Nothing when no mouse click is in
// progress (a link opened with the keyboard).
void GarderLeClicPourLeLien(QWidget* lien);
