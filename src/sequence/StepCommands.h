#pragma once

class tStaffel;

// The commands of a sequence column's row menus and of dropping a dragged row, as rules
// on the column's focus and selection. Selected rows are taken in displayed order, top to
// bottom. Each command stops silently when its column has nothing to act on.
namespace StepCommands {

// The stage shared by the focused row and every selected row; Stage::Any when no row is
// focused or one selected row differs.
int commonStage(const tStaffel& column);

// Sets the operation of the focused row, or of every selected row when two or more are
// selected. An operation number of 0 does nothing. Throws OperationNumberError, before
// changing anything, for a number that does not fit. False when nothing changed.
bool addOperation(tStaffel& column, int operation);

// Adds the pre-torque (Stage::PreTorque) or check-torque (Stage::CheckTorque) step of each
// selected row's bolt, or takes the bolt's existing one, and places these steps in the
// order of the selected rows directly before the top-most selected step (pre-torque) or
// directly after the bottom-most one (check torque). Then the editor's image is redrawn.
void addStage(tStaffel& column, int stage);

// Deletes the selected pre-torque and check-torque rows (final-torque rows stay); the
// steps above a deleted row without partners close up. Answers the number deleted.
int deleteSelected(tStaffel& column);

// A dragged row dropped on another row of its column: partners of one step swap places,
// else the dragged row's whole step moves to the target's step number. Answers the record
// that holds the dragged row's content afterwards; -1 (nothing done) for a drop on itself.
int dropStep(tStaffel& column, int dragged, int target);

} // namespace StepCommands
