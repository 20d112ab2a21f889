// The drag in progress on the window, shared by the graph's points and the volume-limit marks: while
// something is dragged the 10 ms tick leaves the graph and the spectrum alone. One instance, owned by
// Program.
#pragma once

#include <QPoint>

namespace sonexa::ui {

struct DragState {
  bool dragging = false;
  // The pressed point (0..21) or mark (its bar's address, never below 256); -1 for none.
  int dragIndex = -1;
  // Where the pointer was when the drag started or last stepped.
  QPoint dragStart;
  // Presses of a point so far: a new press starts a new undo step even within a run.
  int presses = 0;
};

}  // namespace sonexa::ui
