// The undo history that the studio's editors share: the state an editor edits, the states
// before it and the states undone, each a whole copy (a state is a few thousand values), and a
// count of changes by which a view knows when to draw anew.
//
//   edit_history<key_state> history(start);
//   history.commit(next);          // an edit: one step, unless next is the same state
//   history.amend(next);           // the last step moving on (a slider still held)
//   history.undo(message); history.redo(message);
//   history.restart(state);        // a state the steps before it no longer fit: none kept
#pragma once
#include <string>
#include <utility>
#include <vector>

template <class state_type>
class edit_history {
 public:
  explicit edit_history(state_type start) : state_(std::move(start)) {}

  const state_type& state() const { return state_; }
  // Counts the changes of state().
  unsigned revision() const { return revision_; }
  bool can_undo() const { return !undo_.empty(); }

  // Makes `next` the state, as one step, and drops the steps undone; nothing when it is the
  // same as the state now.
  void commit(state_type next) {
    if (next == state_) return;
    undo_.push_back(std::move(state_));
    redo_.clear();
    change_to(std::move(next));
  }

  // Makes `next` the state within the last step, so that one undo takes the step back whole.
  void amend(state_type next) {
    redo_.clear();
    change_to(std::move(next));
  }

  // One step back or forward again; false with the reason in `message` when there is none,
  // else "undone" or "redone".
  bool undo(std::string& message) { return step(undo_, redo_, "nothing to undo", "undone", message); }
  bool redo(std::string& message) { return step(redo_, undo_, "nothing to redo", "redone", message); }

  // Makes `state` the state with no step to undo or redo.
  void restart(state_type state) {
    undo_.clear();
    redo_.clear();
    change_to(std::move(state));
  }

 private:
  state_type state_;
  std::vector<state_type> undo_, redo_;
  unsigned revision_ = 0;

  void change_to(state_type next) {
    state_ = std::move(next);
    ++revision_;
  }

  bool step(std::vector<state_type>& from, std::vector<state_type>& to, const char* none, const char* done,
            std::string& message) {
    if (from.empty()) {
      message = none;
      return false;
    }
    to.push_back(std::move(state_));
    change_to(std::move(from.back()));
    from.pop_back();
    message = done;
    return true;
  }
};
