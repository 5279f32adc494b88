/*
 * Records share requests and link openings and hands them to replaceable callbacks. A share joins
 * title and link into one text, offers it to the clipboard callback and reports the outcome in a
 * notice, which `endOfFrame` counts down and hides. A link has to pass `allowed` before it is
 * recorded and given to the opener. With no callback set, both paths only keep their records.
 */
#include "platform/services/share_sheet.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace kw {

void ShareSheet::share(std::string_view title, std::string_view link) {
    Request r{std::string(title), std::string(link), std::string(title) + "\n" + std::string(link), false};
    // Without a clipboard `copied` stays false and no notice appears, so false covers both "not
    // tried" and "failed".
    if (clipboard_) {
        r.copied = clipboard_(r.text);
        if (!r.copied) Log::warning("share: the link could not be copied to the clipboard");
        showNotice(r.copied ? kCopiedNotice : kFailedNotice);
    }
    requests_.push_back(std::move(r));
}

bool ShareSheet::sdlClipboard(const std::string& text) {
    // SDL's clipboard belongs to its video subsystem, so without video this reports failure
    // instead of calling it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

void ShareSheet::showNotice(const char* text) {
    notice_ = text;
    // A zero, negative or NaN duration becomes 0, which leaves the notice inactive at the end of
    // this function.
    noticeLeft_ = noticeSeconds > 0.0f ? noticeSeconds : 0.0f;
    if (!noticeObject_) {
        // Built on first use and kept across scenes, like the toasts of a phone.
        GameObject& root = world_.createObject("ShareNoticeCanvas");
        root.addComponent<RectTransform>();
        Canvas& canvas = root.addComponent<Canvas>();
        // Sized by pixel density alone, so the box doesn't grow or shrink with the window.
        canvas.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
        canvas.sortingOrder = 30001;
        world_.dontDestroyOnLoad(root);
        GameObject& box = world_.createObject("ShareNotice", &root);
        auto& rt = box.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = Vec2{0.5f, 0.0f};
        rt.anchoredPosition = Vec2{0.0f, 80.0f};
        rt.sizeDelta = Vec2{420.0f, 56.0f};
        Image& back = box.addComponent<Image>();
        back.color = Color{0.1f, 0.1f, 0.1f, 0.85f};
        back.cornerRadius = 16.0f;
        back.raycastTarget = false;  // a notice never takes a touch
        GameObject& label = world_.createObject("ShareNoticeText", &box);
        label.addComponent<RectTransform>().stretch();
        Text& t = label.addComponent<Text>();
        t.fontSize = 22;
        noticeObject_ = &root;
        noticeText_ = &t;
    }
    // Runs on every call: a second share while the notice is up replaces its words and restarts
    // the countdown.
    if (Text* t = noticeText_.get()) t->setText(notice_);
    noticeObject_->setActive(noticeLeft_ > 0.0f);
}

void ShareSheet::endOfFrame() {
    if (noticeLeft_ <= 0.0f) return;
    // Unscaled time keeps the countdown independent of the game's time scale.
    noticeLeft_ -= world_.time().unscaledDeltaTime();
    if (noticeLeft_ <= 0.0f) {
        noticeLeft_ = 0.0f;
        if (GameObject* o = noticeObject_.get()) o->setActive(false);
    }
}

// ---------------------------------------------------------------- links

bool Links::allowed(std::string_view url) {
    // The scheme ends at the first colon, so a later one, as before a port, doesn't matter.
    // "HTTPS:" is lowercased to a known scheme but still refused, because nothing follows the
    // colon.
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool web = scheme == "https" || scheme == "http";
    const bool store = scheme == "market" || scheme == "itms-apps";
    if (!web && !store) return false;
    // Control characters and spaces have no place in an address and could split a command line.
    return std::none_of(url.begin(), url.end(), [](char c) { return uint8_t(c) <= 0x20 || c == 0x7F; }) &&
           url.size() > colon + 1;
}

bool Links::open(std::string_view url) {
    if (!allowed(url)) {
        Log::error("links: refused to open '" + std::string(url) + "': only web and store links are opened");
        return false;
    }
    // Recorded before the opener runs, so a link that fails to open is listed too, while a refused
    // one is not.
    opened_.emplace_back(url);
    if (!opener_) return true;
    const bool ok = opener_(opened_.back());
    if (!ok) Log::warning("links: could not open " + opened_.back());
    return ok;
}

bool Links::sdlOpener(const std::string& url) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    // `SDL_OpenURL` arrived in SDL 2.0.14 and returns 0 on success; builds with an older SDL
    // report failure here.
    return SDL_OpenURL(url.c_str()) == 0;
#else
    (void)url;
    return false;
#endif
}

}  // namespace kw
