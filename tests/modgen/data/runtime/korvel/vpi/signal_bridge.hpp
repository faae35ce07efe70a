// Test stand-in, used only while the runtime's own signal bridge header is absent:
// the generated class declaration names the bridge type and nothing more.
#pragma once

namespace korvel::vpi {
class SignalBridge;
}
