#pragma once

namespace peregra::platform::ui {

// Assistive technology meets the platform's controls by their role and name, as QAccessible
// interfaces made for them:
//   Button, BarButton (bar items, the back button)    push button, named by its accessible
//                                                     name, else its title
//   Label                                             static text, its text
//   Switch                                            check box, checked while on
//   Slider                                            slider, with its value and range
//   SegmentedControl                                  page tab list (named by its segments unless
//                                                     named) of page tabs, one per segment
//   TabBar, TabBarButton                              page tab list, page tab per item (its
//                                                     accessible name, else its title)
//   TableView, TableViewCell                          list of list items, named by the cell's
//                                                     accessible name, else the texts it shows
//   an alert's root view                              dialog, named by its title
//   PickerView                                        spin box whose value is the selected rows
// Each takes the press (and, where it fits, toggle, increase, decrease) action as a tap does.
// A control's own drawn parts are not listed as children. Controls install this by themselves;
// calling it again does nothing.
void installAccessibility();

}  // namespace peregra::platform::ui
