/*
 * Turns problems the store reports into toasts on the engine's device; the listener owns the set
 * of reasons already told.
 */
#include "app/StoreToasts.h"

#include "platform/engine.h"

#include <set>
#include <string>

void ToastStoreProblems(Engine& engine) {
  engine.store().SetProblemListener(
      [&device = engine.device(), told = std::set<StoreProblem>()](StoreProblem problem) mutable {
        if (problem != StoreProblem::None && told.insert(problem).second)
          device.ShowToast(std::string("Progress cannot be saved: ") + DescribeStoreProblem(problem));
      });
}
