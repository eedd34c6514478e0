// The programs link the operators library whole, so this hands its bodies
// to the interpreter's registry before the first catalogue is registered.

#include "operators/bodyprotocol.h"

namespace {

const bool kInstallerSet = [] {
    kv::SetOperatorBodyInstaller(kv::InstallOperatorBodies);
    return true;
}();

} // namespace
