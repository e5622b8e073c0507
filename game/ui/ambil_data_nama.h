#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace arena::game {

// Fetches one number from a web address when its scene starts and publishes it as the
// advertisement number, GameSystemOnline::IDIklan.
class AmbilDataNama : public Component {
public:
    std::string url;
    // Seconds the whole fetch may take: a server that never answers ends it with an error
    // here rather than holding the routine for ever.
    float BatasWaktu = 10.0f;

    // The whole text as a decimal 32-bit integer: blanks around it and a leading sign
    // allowed, nothing else.
    static std::optional<int> ParseInt(std::string_view text);

protected:
    void OnFirstFrame() override;

private:
    Routine Ambil();
};

}  // namespace arena::game
