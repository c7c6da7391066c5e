// The editors' shared undo history on its own, over plain numbers: each way of changing the
// state, then what undo and redo give back, with the revision counting every change.
#include "studio/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(EditHistory, EachChangeUndoesAndRedoesAsItsSteps) {
  const struct {
    const char* what;
    std::function<void(edit_history<int>&)> change;
    int state;
    unsigned revision;
    std::vector<int> undone;  // the states that undo gives, in turn, until it refuses
  } cases[] = {
      {"a commit", [](edit_history<int>& h) { h.commit(1); }, 1, 1, {0}},
      {"the same state committed is no step", [](edit_history<int>& h) { h.commit(0); }, 0, 0, {}},
      {"two commits", [](edit_history<int>& h) { h.commit(1); h.commit(2); }, 2, 2, {1, 0}},
      {"an amend moves the last step on",
       [](edit_history<int>& h) {
         h.commit(1);
         h.amend(2);
         h.amend(3);
       },
       3, 3, {0}},
      {"a restart keeps no step",
       [](edit_history<int>& h) {
         h.commit(1);
         h.restart(5);
       },
       5, 2, {}},
      {"a commit after an undo drops the step undone",
       [](edit_history<int>& h) {
         std::string m;
         h.commit(1);
         h.commit(2);
         h.undo(m);
         h.commit(3);
       },
       3, 4, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit_history<int> history(0);
    c.change(history);
    EXPECT_EQ(history.state(), c.state);
    EXPECT_EQ(history.revision(), c.revision);
    EXPECT_EQ(history.can_undo(), !c.undone.empty());
    std::string message;
    std::vector<int> undone;
    while (history.undo(message)) {
      EXPECT_EQ(message, "undone");
      undone.push_back(history.state());
    }
    EXPECT_EQ(message, "nothing to undo");
    EXPECT_EQ(undone, c.undone);
    // Redo goes forward through the same states to where the changes left it.
    for (std::size_t i = undone.size(); i-- > 0;) {
      ASSERT_TRUE(history.redo(message));
      EXPECT_EQ(message, "redone");
      EXPECT_EQ(history.state(), i == 0 ? c.state : undone[i - 1]);
    }
    EXPECT_FALSE(history.redo(message));
    EXPECT_EQ(message, "nothing to redo");
    EXPECT_EQ(history.state(), c.state);
    EXPECT_EQ(history.revision(), c.revision + 2 * unsigned(undone.size()));
  }
}

// An amend or a restart drops the steps undone, as a commit does.
TEST(EditHistory, AnAmendOrARestartDropsTheStepsUndone) {
  const std::function<void(edit_history<int>&)> changes[] = {
      [](edit_history<int>& h) { h.amend(7); },
      [](edit_history<int>& h) { h.restart(7); },
  };
  for (const auto& change : changes) {
    edit_history<int> history(0);
    std::string message;
    history.commit(1);
    history.commit(2);
    ASSERT_TRUE(history.undo(message));
    change(history);
    EXPECT_EQ(history.state(), 7);
    EXPECT_FALSE(history.redo(message));
  }
}

}  // namespace
