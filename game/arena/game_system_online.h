#pragma once

#include <cstdint>
#include <string>

#include "game/arena/gambar.h"
#include "game/common/room_path.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/net/engine/network_identity.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_drag_field.h"

namespace arena::game {

class PlayerControl;
class TombolGantiSenjata;

// The online arena's hub: the counters of the game in progress and the heads-up display.
// One per arena scene; its own network identity carries the score message for the room.
class GameSystemOnline : public Component {
public:
    static inline WorldLocal<Ref<GameSystemOnline>> instance;
    static inline WorldLocal<int> IDIklan{0};
    // Set by the character's death in single-player play; cleared when an arena starts.
    static inline WorldLocal<bool> IsGameOver{false};

    Ref<PlayerControl> Player;
    Ref<TouchDragField> TouchField;
    Ref<TouchDragField> TouchField2;
    Ref<TombolGantiSenjata> Senjata;
    Ref<SceneObject> Ui_Selesai;
    int DataCoin = 0;
    int DataScore = 0;
    int DataGem = 0;
    std::string TeksInfoKecil;  // pop-up template name
    Ref<Text> TeksCoin;
    Ref<Text> TeksScore;
    Ref<Text> TeksGem;
    Ref<Text> TeksNama;
    Ref<Text> TeksDarah;
    Ref<Image> GambarKarakter;
    Ref<Image> GambarCrossHair;
    Ref<RectTransform> UI_Darah;
    Ref<SceneObject> Ui_Info_Peluru;
    Ref<Text> Ui_Info_Musuh;
    Ref<Text> Ui_Info_Level;
    Ref<SceneObject> TempatInfoReload;
    Ref<SceneObject> TempatInfoKecil;
    Ref<net::NetworkIdentity> view;

    void SetDataAwal();
    void SetText();
    // Shows health below 0 as 0.
    void SetDarah(int darah, int maxhp);
    void TambahScore(int data);
    void TambahKoin(int data);
    void TambahGem(int data);
    void AddGlobalScore(int score);
    void TambahScoreGlobal(int score);
    void SetGambarKarakter(const Gambar& gambar);
    void SpawnTulisanInfo(const std::string& tulisan);
    void RestartKarakter();

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    // Any player's kill counts toward the room's score.
    RoomMessage<std::int32_t> tambahScoreGlobal_{"TambahScoreGlobal", net::Sender::Anyone};
};

}  // namespace arena::game
