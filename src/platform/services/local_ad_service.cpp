/*
 * Simulates ads with timers and drawn panels and logs what happened. A full-screen request is
 * logged as a call, checked against the single full-screen slot and the loaded flags, then either
 * opens an ad or leaves a note of why not. The frame update counts the open ad down in unscaled
 * time, and closing goes through one routine that frees the slot, redraws and, for a completed
 * rewarded video, dispatches the reward. The banner flags and the slot are the state; the overlay
 * objects built at set-up are brought in line with them after a change.
 */
#include "platform/services/local_ad_service.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/services/analytics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace kw {

const char* adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::None:
            return "none";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::RectBanner:
            return "rectangle banner";
        case AdFormat::SplashInterstitial:
            return "splash interstitial";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Video:
            return "video ad";
        case AdFormat::RewardedVideo:
            return "rewarded video";
    }
    return "?";
}

void LocalAdService::setUp() {
    buildOverlay();
}

// ---------------------------------------------------------------- operations

void LocalAdService::call(const char* operation) {
    calls_.emplace_back(operation);
}

void LocalAdService::note(AdFormat format, Change change) {
    history_.push_back(Record{format, change});
}

void LocalAdService::ShowBannerAd() {
    call("ShowBannerAd");
    // A repeated request adds no history entry, since nothing changes on screen: two in a row give
    // two calls but one Shown.
    if (!banner_) note(AdFormat::Banner, Change::Shown);
    banner_ = true;
    refreshOverlay();
}

void LocalAdService::HideBannerAd() {
    call("HideBannerAd");
    if (banner_) note(AdFormat::Banner, Change::Hidden);
    banner_ = false;
    refreshOverlay();
}

void LocalAdService::ShowRectBannerAd() {
    call("ShowRectBannerAd");
    if (!rectBanner_) note(AdFormat::RectBanner, Change::Shown);
    rectBanner_ = true;
    refreshOverlay();
}

void LocalAdService::HideRectBannerAd() {
    call("HideRectBannerAd");
    if (rectBanner_) note(AdFormat::RectBanner, Change::Hidden);
    rectBanner_ = false;
    refreshOverlay();
}

void LocalAdService::ShowSplashInterstitialAd() {
    call("ShowSplashInterstitialAd");
    // Busy is tested before availability, so a request made while an ad is up is noted as Busy
    // even if nothing is loaded.
    if (fullScreen_ != AdFormat::None) return note(AdFormat::SplashInterstitial, Change::Busy);
    if (!splashInterstitialLoaded) return note(AdFormat::SplashInterstitial, Change::NotAvailable);
    openFullScreen(AdFormat::SplashInterstitial, interstitialSeconds);
}

void LocalAdService::ShowInterstitialAd2() {
    call("ShowInterstitialAd2");
    if (fullScreen_ != AdFormat::None) return note(AdFormat::Interstitial, Change::Busy);
    if (interstitialLoaded) {
        openFullScreen(AdFormat::Interstitial, interstitialSeconds);
        // Has to follow openFullScreen, which clears this flag for each new ad; set earlier, it
        // would be lost and the rectangle banner would not come back on closing.
        rectBannerAfterClose_ = true;
    } else if (videoAdReady) {
        // The substitute is noted as a Video, not an Interstitial, so it can be skipped and brings
        // no rectangle banner afterwards.
        openFullScreen(AdFormat::Video, videoAdSeconds);
    } else {
        note(AdFormat::Interstitial, Change::NotAvailable);
    }
}

void LocalAdService::ShowVideoAd() {
    call("ShowVideoAd");
    if (fullScreen_ != AdFormat::None) return note(AdFormat::Video, Change::Busy);
    if (!videoAdReady) return note(AdFormat::Video, Change::NotAvailable);
    openFullScreen(AdFormat::Video, videoAdSeconds);
}

void LocalAdService::ShowRewardedVideo() {
    call("ShowRewardedVideo");
    if (fullScreen_ != AdFormat::None) return note(AdFormat::RewardedVideo, Change::Busy);
    const bool available = rewardedVideoReady || otherSourceRewardedReady;
    // FailToPlay overrides both sources: the request ends as NotAvailable and nothing is drawn.
    if (!available || rewardedOutcome == RewardedOutcome::FailToPlay) {
        Log::info("ads: no rewarded video available");
        return note(AdFormat::RewardedVideo, Change::NotAvailable);
    }
    openFullScreen(AdFormat::RewardedVideo, rewardedSeconds);
}

void LocalAdService::LogEvent(std::string_view message) {
    calls_.push_back("LogEvent:" + std::string(message));
    world().system<Analytics>().logEvent(message);
}

// ---------------------------------------------------------------- full-screen ads

void LocalAdService::openFullScreen(AdFormat format, float seconds) {
    fullScreen_ = format;
    // An infinite time would never run out and NaN would fail the closing test in every frame, so
    // these, zero and negatives become 0 and the ad closes on the next update.
    remaining_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    rectBannerAfterClose_ = false;
    // No countdown value is -1, so the refresh below rewrites the text even if the previous ad
    // ended on the same number.
    shownSeconds_ = -1;
    note(format, Change::Shown);
    refreshOverlay();
}

void LocalAdService::closeFullScreen(Change how) {
    const AdFormat was = fullScreen_;
    // A second close finds the slot empty and does nothing, so one showing cannot be rewarded
    // twice.
    if (was == AdFormat::None) return;
    fullScreen_ = AdFormat::None;
    remaining_ = 0.0f;
    note(was, how);
    if (rectBannerAfterClose_) {
        // The network loads the next interstitial and puts the rectangle banner back.
        rectBannerAfterClose_ = false;
        if (!rectBanner_) note(AdFormat::RectBanner, Change::Shown);
        rectBanner_ = true;
    }
    refreshOverlay();
    // Comes last, with the slot already free and the overlay redrawn, so code run by the reward
    // sees no ad up and may request another. A skip arrives with a different Change and earns
    // nothing.
    if (was == AdFormat::RewardedVideo && how == Change::Completed) {
        ++rewards_;
        rewardedVideoCompleted();
    }
}

void LocalAdService::skip() {
    if (fullScreen_ == AdFormat::Video || fullScreen_ == AdFormat::RewardedVideo)
        closeFullScreen(Change::Skipped);
}

void LocalAdService::finishRewardedVideo() {
    if (fullScreen_ == AdFormat::RewardedVideo) closeFullScreen(Change::Completed);
}

void LocalAdService::update() {
    if (fullScreen_ == AdFormat::None) return;
    // The skip happens here instead of on opening, so the history still holds a Shown followed by
    // a Skipped.
    if (fullScreen_ == AdFormat::RewardedVideo && rewardedOutcome == RewardedOutcome::SkipAtOnce) {
        skip();
        return;
    }
    remaining_ -= time().unscaledDeltaTime();
    // The small margin closes the ad when repeated float subtraction leaves a tiny remainder
    // instead of exactly 0.
    if (remaining_ <= 1e-6f) {
        closeFullScreen(fullScreen_ == AdFormat::RewardedVideo ? Change::Completed : Change::Hidden);
        return;
    }
    refreshOverlay();
}

int LocalAdService::count(AdFormat format, Change change) const {
    int n = 0;
    for (const Record& r : history_) n += r.format == format && r.change == change;
    return n;
}

void LocalAdService::clearRecords() {
    calls_.clear();
    history_.clear();
    rewards_ = 0;
}

// ---------------------------------------------------------------- drawn state

namespace {

// The pointer is passed by reference and overwritten, so a caller reusing one variable must finish
// laying out an element before creating the next.
GameObject& element(World& world, const char* name, GameObject& parent, RectTransform*& rt) {
    GameObject& o = world.createObject(name, &parent);
    rt = &o.addComponent<RectTransform>();
    return o;
}

Text& label(World& world, const char* name, GameObject& parent, const char* text, int size) {
    RectTransform* rt;
    GameObject& o = element(world, name, parent, rt);
    rt->stretch();
    Text& t = o.addComponent<Text>();
    t.setText(text);
    t.fontSize = size;
    t.color = colors::white;
    return t;
}

}  // namespace

void LocalAdService::buildOverlay() {
    World& w = world();
    RectTransform* rt;
    GameObject& canvasObject = element(w, "AdCanvas", gameObject(), rt);
    Canvas& canvas = canvasObject.addComponent<Canvas>();
    // Ads are sized in device-independent pixels whatever the game's layout, and sit above it all.
    canvas.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas.sortingOrder = 30000;

    GameObject& banner = element(w, "AdBanner", canvasObject, rt);
    rt->anchorMin = Vec2{0.0f, 1.0f};
    rt->anchorMax = Vec2{1.0f, 1.0f};
    rt->pivot = Vec2{0.5f, 1.0f};
    rt->sizeDelta = Vec2{0.0f, 50.0f};
    banner.addComponent<Image>().color = Color{0.15f, 0.2f, 0.3f, 1.0f};
    label(w, "AdBannerText", banner, "Advertisement", 18);
    bannerObject_ = &banner;

    GameObject& rect = element(w, "AdRectBanner", canvasObject, rt);
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2{0.0f};
    rt->sizeDelta = Vec2{300.0f, 250.0f};
    rect.addComponent<Image>().color = Color{0.2f, 0.25f, 0.35f, 1.0f};
    label(w, "AdRectBannerText", rect, "Advertisement", 20);
    rectObject_ = &rect;

    GameObject& full = element(w, "AdFullScreen", canvasObject, rt);
    rt->stretch();
    full.addComponent<Image>().color = Color{0.05f, 0.05f, 0.08f, 1.0f};
    titleText_ = &label(w, "AdTitle", full, "Advertisement", 40);
    Text& countdown = label(w, "AdCountdown", full, "", 28);
    // label() stretches its text over the whole parent; this limits the countdown to 0.4 of the
    // height, so it does not share the title's full area.
    countdown.gameObject().getComponent<RectTransform>()->anchorMax = Vec2{1.0f, 0.4f};
    countdownText_ = &countdown;
    GameObject& skipButton = element(w, "AdSkipButton", full, rt);
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2{1.0f, 1.0f};
    rt->anchoredPosition = Vec2{-20.0f, -20.0f};
    rt->sizeDelta = Vec2{140.0f, 56.0f};
    Image& skipImage = skipButton.addComponent<Image>();
    skipImage.color = Color{0.3f, 0.3f, 0.35f, 1.0f};
    skipImage.cornerRadius = 12.0f;
    Button& skip = skipButton.addComponent<Button>();
    skip.targetGraphic = &skipImage;
    // The local button named skip hides the method, hence the explicit this->.
    skip.onClick.addListener([this] { this->skip(); });
    label(w, "AdSkipText", skipButton, "Skip", 24);
    skipObject_ = &skipButton;
    fullScreenObject_ = &full;
    refreshOverlay();
}

void LocalAdService::refreshOverlay() {
    if (GameObject* o = bannerObject_.get()) o->setActive(banner_);
    if (GameObject* o = rectObject_.get()) o->setActive(rectBanner_);
    GameObject* full = fullScreenObject_.get();
    // The references are empty until the overlay is built, so an earlier request changes the flags
    // and history but draws nothing; buildOverlay catches up with a refresh at its end.
    if (!full) return;
    full->setActive(fullScreen_ != AdFormat::None);
    if (fullScreen_ == AdFormat::None) return;
    const bool video = fullScreen_ == AdFormat::Video || fullScreen_ == AdFormat::RewardedVideo;
    if (GameObject* s = skipObject_.get()) s->setActive(video);
    if (Text* t = titleText_.get())
        t->setText(fullScreen_ == AdFormat::RewardedVideo ? "Rewarded Video"
                   : fullScreen_ == AdFormat::Video       ? "Video Ad"
                                                          : "Advertisement");
    // Rounds up, so the text reads 1 until the time is nearly gone. The 1e-4 absorbs float error:
    // 5.0 gives 5, and 4.00005 gives 4 rather than 5.
    const int seconds = fullScreen_ == AdFormat::RewardedVideo ? int(std::ceil(remaining_ - 1e-4f)) : 0;
    if (seconds != shownSeconds_) {
        shownSeconds_ = seconds;
        if (Text* t = countdownText_.get()) {
            if (fullScreen_ == AdFormat::RewardedVideo)
                t->setText("Reward in " + std::to_string(seconds));
            else
                t->setText("");
        }
    }
}

}  // namespace kw
