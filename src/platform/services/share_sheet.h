#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/world_system.h"

namespace kw {

class GameObject;
class Text;
class World;

/// Sharing the game: a title and a link, offered as one text (the title, a line break, the link). A
/// desktop has no share sheet, so the text goes to the clipboard and a short notice says so; headless
/// runs and tests only record the request. The notice is an interface element of its own ("ShareNotice",
/// on a canvas above the game) that shows for `noticeSeconds` of real time.
class ShareSheet : public WorldSystem {
  public:
    static constexpr const char* kCopiedNotice = "Link copied to the clipboard";
    static constexpr const char* kFailedNotice = "Could not copy the link";

    explicit ShareSheet(World& world) : world_(world) {}

    void share(std::string_view title, std::string_view link);

    /// Puts text on the clipboard; true when it worked. Unset: nothing is copied (recording only).
    using Clipboard = std::function<bool(const std::string& text)>;
    void setClipboard(Clipboard clipboard) { clipboard_ = std::move(clipboard); }
    /// The system clipboard, through SDL (needs SDL's video to be running).
    static bool sdlClipboard(const std::string& text);

    struct Request {
        std::string title, link, text;
        bool copied;
    };
    const std::vector<Request>& requests() const { return requests_; }

    float noticeSeconds = 2.0f;
    bool noticeVisible() const { return noticeLeft_ > 0.0f; }
    const std::string& noticeText() const { return notice_; }

    void endOfFrame() override;

  private:
    void showNotice(const char* text);

    World& world_;
    Clipboard clipboard_;
    std::vector<Request> requests_;
    std::string notice_;
    float noticeLeft_ = 0.0f;
    Ref<GameObject> noticeObject_;
    Ref<Text> noticeText_;
};

/// Opening web and store links in the system's browser or store app. Only web and store addresses are
/// opened: anything else (a file, a script, a program) is refused and logged, since a link may come from
/// configuration. Every request is recorded.
class Links : public WorldSystem {
  public:
    explicit Links(World&) {}

    /// True when the link was handed on (or, without an opener, would have been).
    bool open(std::string_view url);
    static bool allowed(std::string_view url);

    using Opener = std::function<bool(const std::string& url)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    static bool sdlOpener(const std::string& url);

    const std::vector<std::string>& opened() const { return opened_; }

  private:
    Opener opener_;
    std::vector<std::string> opened_;
};

}  // namespace kw
