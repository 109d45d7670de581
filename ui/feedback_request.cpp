/*
 * Computes the bus name from the process id alone, without asking the bus.
 */
#include "ui/feedback_request.h"

#include <string>

namespace quorvel {

Text FeedbackBusName(std::int64_t process_id) {
  return Concatenate({"org.tarnwick.Quorvel.Pid", std::to_string(process_id)});
}

}  // namespace quorvel
