#include "iop/kelonet/Groups.h"

namespace kelonet {

// TODO(kelonet): the groups that are not built yet register nothing.
std::unique_ptr<Group> MakeGameLinkGroup() { return nullptr; }
std::unique_ptr<Group> MakeGameUtilGroup() { return nullptr; }

}  // namespace kelonet
