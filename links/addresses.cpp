/*
 * Joins fixed pieces with the caller's text into a newly returned Text, around a host and home
 * page fixed at compile time.
 */
#include "links/addresses.h"

namespace quorvel {

const std::string_view kAvatarHost = QUORVEL_AVATAR_HOST;
const std::string_view kHomePageAddress = QUORVEL_HOME_PAGE;

// With "123" as number text, the query begins "bs=123&dst_uin=123&src_uin=123&fid=123".
Text ComposeAvatarAddress(std::string_view avatar_host, std::string_view number_text) {
  return Concatenate({"http://", avatar_host, "/headimg_dl?bs=", number_text, "&dst_uin=",
                      number_text, "&src_uin=", number_text, "&fid=", number_text,
                      "&spec=100&url_enc=0&referer=bu_interface&term_type=PC"});
}

Text ComposeOpenerCommandLine(std::string_view address) {
  return Concatenate({kOpenerCommandPrefix, address});
}

}  // namespace quorvel
