/*
 * Routes each SDL event to the control rig, the touch controls or the interface, depending on
 * focus, on whether a level is being played and on whether a text field is being edited. Keys,
 * buttons and triggers change the rig as their events arrive. Pad sticks are only stored by
 * handle, and frame turns the stored position into movement, view turning or menu steps, because a
 * stick held still sends no new events. The rig gathers all this until its beginFrame, so frame
 * has to run before that call to count in the same frame. Losing focus or the pad clears both the
 * rig's holds and the copies kept here.
 */
#include "platform/input/device_input.h"

#include <SDL.h>

#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world.h"
#include "platform/input/control_rig.h"
#include "platform/ui/ui_system.h"

namespace kw {

namespace {
float stickValue(int16_t raw) {
    // SDL axes run from -32768 to 32767, so the far negative end lands just below -1 and needs the
    // clamp.
    const float v = float(raw) / 32767.0f;
    return clamp(v, -1.0f, 1.0f);
}
Vec2 deadZoned(Vec2 v) {
    const float len = glm::length(v);
    // Past this return the length is at least 0.18, so the division by len below cannot be by
    // zero.
    if (len < DeviceInput::kStickDeadZone) return Vec2(0.0f);
    // Rescale past the dead zone so a light push still gives a small, smooth value.
    const float scaled =
        (std::min(len, 1.0f) - DeviceInput::kStickDeadZone) / (1.0f - DeviceInput::kStickDeadZone);
    // A length of 0.59 gives (0.59 - 0.18) / 0.82 = 0.5 in the same direction; a corner push of
    // length 1.41 counts as 1.
    return v / len * scaled;
}
}  // namespace

// The rig and the settings are kept as references, so both must outlive this object.
DeviceInput::DeviceInput(ControlRig& rig, SettingsStore& settings) : rig_(rig), settings_(settings) {
    reloadSettings();
}

DeviceInput::~DeviceInput() {
    if (pad_) SDL_GameControllerClose(pad_);
}

void DeviceInput::reloadSettings() {
    bindings_.load(settings_);
    // Zero, negative and non-finite values fall back to the default, so a bad setting cannot stop
    // the view or turn it backwards; only invertLook_ flips it.
    auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; };
    mouseSensitivity_ = positive(settings_.getFloat(kMouseSensitivityKey, 0.12f), 0.12f);
    padLookSpeed_ = positive(settings_.getFloat(kPadLookSpeedKey, 160.0f), 160.0f);
    invertLook_ = settings_.getInt(kInvertLookKey, 0) == 1;
}

bool DeviceInput::wantsMouseCaptured() const {
    return focused_ && rig_.gameplayActive();
}

Vec2 DeviceInput::screenPoint(float nx, float ny) const {
    // SDL gives finger positions as 0..1 of the window: (0.5, 0.5) on a 1280 by 720 screen becomes
    // (640, 360).
    return Vec2(nx, ny) * rig_.screenSize();
}

UiSystem& DeviceInput::ui() const {
    return rig_.world().system<UiSystem>();
}

Vec2 DeviceInput::windowToUi(const Vec2& window) const {
    return ui().screenPointFromWindow(window);
}

// The pointer id is the slot index plus one, since 0 is the mouse's pointer and also means "none"
// here. With create set, an unknown finger takes the first slot marked -1; when all ten are taken
// it gets 0 and the callers leave it out.
int DeviceInput::fingerPointer(int64_t finger, bool create) {
    for (size_t i = 0; i < fingerIds_.size(); ++i)
        if (fingerIds_[i] == finger) return int(i) + 1;
    if (!create) return 0;
    for (size_t i = 0; i < fingerIds_.size(); ++i)
        if (fingerIds_[i] == -1) {
            fingerIds_[i] = finger;
            return int(i) + 1;
        }
    return 0;
}

void DeviceInput::setFocused(bool focused) {
    // A repeated notice of the same state changes nothing, so the release below runs once per
    // loss.
    if (focused_ == focused) return;
    focused_ = focused;
    if (!focused) {
        rig_.releaseAll();
        for (size_t i = 0; i < fingerIds_.size(); ++i)
            if (fingerIds_[i] != -1) {
                ui().pointerCancel(int(i) + 1);
                fingerIds_[i] = -1;
            }
        ui().pointerCancel(0);
        // The rig's stick is already zero, but updateWalkKeys rebuilds it from walk_. A forward
        // key left set here would come back with the next walking key pressed.
        walk_ = {};
        padLeft_ = padRight_ = Vec2(0.0f);
        // Must match the released triggers in the rig, or a trigger still pulled on return would
        // look unchanged and not fire again.
        padFire_ = padAim_ = false;
    }
}

void DeviceInput::key(InputCode code, bool down) {
    // Walking keys are looked up first, so a code bound to both a direction and a control only
    // walks.
    if (auto m = bindings_.moveFor(code)) {
        walk_[size_t(*m)] = down;
        updateWalkKeys();
        return;
    }
    // Mouse buttons come through here too, so their holds are also recorded under Keyboard.
    if (auto c = bindings_.controlFor(code)) rig_.setHeld(*c, InputSource::Keyboard, down);
}

void DeviceInput::updateWalkKeys() {
    // Opposite keys cancel out: 1 - 1 = 0. Two neighbouring keys give (1, 1), which the rig scales
    // back to length 1 in beginFrame.
    const float x = float(walk_[size_t(MoveKey::Right)]) - float(walk_[size_t(MoveKey::Left)]);
    const float y = float(walk_[size_t(MoveKey::Forward)]) - float(walk_[size_t(MoveKey::Back)]);
    rig_.setMove(InputSource::Keyboard, {x, y});
}

// Returns true for every event type it knows, even when the event is dropped, such as one from a
// second pad; only unknown types give false.
bool DeviceInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's key repeat is swallowed, so a held arrow moves the menu focus one step
            // and not a stream of them.
            if (e.key.repeat) return true;
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Scancode sc = e.key.keysym.scancode;
            if (ui().focusedInputField()) {
                // Typing into a field: editing keys go to it, and no key reaches the controls.
                if (down) {
                    switch (sc) {
                        case SDL_SCANCODE_BACKSPACE:
                            ui().keyInput(UiSystem::Key::Backspace);
                            break;
                        case SDL_SCANCODE_DELETE:
                            ui().keyInput(UiSystem::Key::Delete);
                            break;
                        case SDL_SCANCODE_LEFT:
                            ui().keyInput(UiSystem::Key::Left);
                            break;
                        case SDL_SCANCODE_RIGHT:
                            ui().keyInput(UiSystem::Key::Right);
                            break;
                        case SDL_SCANCODE_HOME:
                            ui().keyInput(UiSystem::Key::Home);
                            break;
                        case SDL_SCANCODE_END:
                            ui().keyInput(UiSystem::Key::End);
                            break;
                        case SDL_SCANCODE_RETURN:
                        case SDL_SCANCODE_KP_ENTER:
                            ui().keyInput(UiSystem::Key::Enter);
                            break;
                        case SDL_SCANCODE_ESCAPE:
                            ui().keyInput(UiSystem::Key::Escape);
                            break;
                        default:
                            break;
                    }
                }
                return true;
            }
            // Only presses are taken for menus. A release goes on to key, so a control held when
            // the menu opened is still let go.
            if (!rig_.gameplayActive() && down) {
                // Menus: arrows and Enter move and press the focused element, Escape backs out.
                switch (sc) {
                    case SDL_SCANCODE_UP:
                        rig_.navigate(0, -1);
                        return true;
                    case SDL_SCANCODE_DOWN:
                        rig_.navigate(0, 1);
                        return true;
                    case SDL_SCANCODE_LEFT:
                        rig_.navigate(-1, 0);
                        return true;
                    case SDL_SCANCODE_RIGHT:
                        rig_.navigate(1, 0);
                        return true;
                    case SDL_SCANCODE_RETURN:
                    case SDL_SCANCODE_KP_ENTER:
                        rig_.submit();
                        return true;
                    case SDL_SCANCODE_ESCAPE:
                        rig_.cancel();
                        // Leaves the switch instead of returning, so a control bound to Escape is
                        // pressed as well as the menu backing out.
                        break;
                    default:
                        break;
                }
            }
            key(sc, down);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // fingers come as finger events
            if (wantsMouseCaptured()) {
                // SDL's yrel grows downwards while look y grows upwards, hence the minus sign in
                // the normal case.
                const float y = float(e.motion.yrel) * (invertLook_ ? 1.0f : -1.0f);
                // Pixels moved are already a distance, so no frame time comes in: 50 pixels at
                // 0.12 turn the view 6 degrees.
                rig_.addLook(Vec2(float(e.motion.xrel), y) * mouseSensitivity_);
            } else {
                ui().pointerMove(0, windowToUi({float(e.motion.x), float(e.motion.y)}));
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (wantsMouseCaptured()) {
                key(mouseButton(e.button.button), down);
                return true;
            }
            // Letting go of a button that was bound while playing must still let go of its control.
            if (!down) key(mouseButton(e.button.button), false);
            // In a menu only the left button reaches the interface.
            if (e.button.button == SDL_BUTTON_LEFT) {
                const Vec2 p = windowToUi({float(e.button.x), float(e.button.y)});
                if (down)
                    ui().pointerDown(0, p);
                else
                    ui().pointerUp(0, p);
            }
            return true;
        }
        case SDL_MOUSEWHEEL:
            // A wheel notch has no release of its own, so it is fed as a tap. Several notches
            // before one beginFrame show as a single press, as the rig keeps a flag and not a
            // count.
            if (wantsMouseCaptured() && e.wheel.y != 0) rig_.tap(Control::WeaponSwitch, InputSource::Mouse);
            return true;
        case SDL_FINGERDOWN: {
            const Vec2 p = screenPoint(e.tfinger.x, e.tfinger.y);
            // The touch controls get the first say; only a finger they refuse is given a pointer
            // id.
            if (!rig_.touch().fingerDown(int64_t(e.tfinger.fingerId), p)) {
                // Not taken by the controls: the finger works the interface.
                if (int id = fingerPointer(int64_t(e.tfinger.fingerId), true))
                    ui().pointerDown(id, windowToUi(p));
            }
            return true;
        }
        case SDL_FINGERMOTION: {
            const Vec2 p = screenPoint(e.tfinger.x, e.tfinger.y);
            rig_.touch().fingerMove(int64_t(e.tfinger.fingerId), p);
            // With create false, a finger that belongs to the controls has no id and does not move
            // an interface pointer.
            if (int id = fingerPointer(int64_t(e.tfinger.fingerId), false))
                ui().pointerMove(id, windowToUi(p));
            return true;
        }
        case SDL_FINGERUP: {
            rig_.touch().fingerUp(int64_t(e.tfinger.fingerId));
            if (int id = fingerPointer(int64_t(e.tfinger.fingerId), false)) {
                ui().pointerUp(id, windowToUi(screenPoint(e.tfinger.x, e.tfinger.y)));
                // Freed only after pointerUp has used the id; the next finger may then take the
                // same slot.
                fingerIds_[size_t(id - 1)] = -1;
            }
            return true;
        }
        case SDL_TEXTINPUT:
            // Typed characters arrive as text events, apart from the key events that carry the
            // editing keys.
            if (ui().focusedInputField()) ui().textInput(e.text.text);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            openPad(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            // Events name a pad by its instance id; those from a pad other than the open one are
            // dropped.
            if (!pad_ || e.caxis.which != padId_) return true;
            const float v = stickValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    padLeft_.x = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    padLeft_.y = -v;
                    break;  // pushed up reads negative
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    padRight_.x = v;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    padRight_.y = -v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                    // With the threshold at 0.45, a raw value of 14746 or more counts as pulled.
                    const bool held = v > kTriggerThreshold;
                    // A trigger sends many events while it moves; only crossing the threshold
                    // changes the control.
                    if (held != padFire_) rig_.setHeld(Control::Fire, InputSource::GamePad, held);
                    padFire_ = held;
                    break;
                }
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
                    const bool held = v > kTriggerThreshold;
                    if (held != padAim_) rig_.setHeld(Control::Aim, InputSource::GamePad, held);
                    padAim_ = held;
                    break;
                }
                default:
                    break;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (pad_ && e.cbutton.which == padId_)
                padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        default:
            return false;
    }
}

// The same button means different things by mode: A presses the focused element in a menu and
// jumps in play.
void DeviceInput::padButton(int button, bool down) {
    if (!rig_.gameplayActive()) {
        if (!down) return;
        switch (button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                rig_.navigate(0, -1);
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                rig_.navigate(0, 1);
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                rig_.navigate(-1, 0);
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                rig_.navigate(1, 0);
                break;
            case SDL_CONTROLLER_BUTTON_A:
                rig_.submit();
                break;
            case SDL_CONTROLLER_BUTTON_B:
                rig_.cancel();
                break;
            case SDL_CONTROLLER_BUTTON_START:
                // Releases return early in this branch, so Pause is tapped here and leaves no hold
                // behind.
                rig_.tap(Control::Pause, InputSource::GamePad);
                break;
            default:
                break;
        }
        return;
    }
    std::optional<Control> c;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            c = Control::Jump;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            c = Control::Crouch;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            c = Control::Reload;
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            c = Control::WeaponSwitch;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            c = Control::Grenade;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            c = Control::Melee;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            c = Control::Sprint;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            c = Control::Prone;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            c = Control::FireMode;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            c = Control::Flashlight;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            c = Control::Pause;
            break;
        default:
            break;
    }
    // Buttons without a case leave c empty and do nothing; the others are held for as long as the
    // button is down.
    if (c) rig_.setHeld(*c, InputSource::GamePad, down);
}

void DeviceInput::frame(float dt) {
    if (!focused_) return;
    const Vec2 left = deadZoned(padLeft_);
    // Written every frame because setMove replaces the pad's slot: a centred stick has to write
    // zero to stop the walk. Writing zero does not make the pad the last source.
    rig_.setMove(InputSource::GamePad, left);
    if (!rig_.gameplayActive()) {
        // The left stick steps through menus: one step per push past half-way.
        const int nx = padLeft_.x > 0.5f ? 1 : padLeft_.x < -0.5f ? -1 : 0;
        // padLeft_.y is positive upwards while menu steps count downwards, so the signs swap.
        const int ny = padLeft_.y > 0.5f ? -1 : padLeft_.y < -0.5f ? 1 : 0;
        // Steps only when the direction changes. A push to 0.8 moves once and then matches
        // padNavX_; falling back under 0.5 stores 0, so the next push moves again.
        if (nx != padNavX_ && nx != 0) rig_.navigate(nx, 0);
        if (ny != padNavY_ && ny != 0) rig_.navigate(0, ny);
        padNavX_ = nx;
        padNavY_ = ny;
        return;
    }
    const Vec2 right = deadZoned(padRight_);
    if (right != Vec2(0.0f) && dt > 0.0f) {
        // addLook does not record a source, so the pad has to be noted here.
        rig_.noteSource(InputSource::GamePad);
        // Stick position is a speed, so it is multiplied by the frame time: a full push at 160
        // degrees per second over 0.02 s turns 3.2 degrees.
        rig_.addLook(Vec2(right.x, invertLook_ ? -right.y : right.y) * padLookSpeed_ * dt);
    }
}

void DeviceInput::openPad(int deviceIndex) {
    if (pad_) return;  // one pad plays; the others wait until it goes
    if (!SDL_IsGameController(deviceIndex)) return;
    pad_ = SDL_GameControllerOpen(deviceIndex);
    if (!pad_) {
        Log::warning(std::string("game pad could not be opened: ") + SDL_GetError());
        return;
    }
    // The added event carries a device index, while later events carry an instance id, so the id
    // is fetched now for handle and closePad to compare.
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
    const char* name = SDL_GameControllerName(pad_);
    Log::info(std::string("game pad: ") + (name ? name : "unnamed"));
}

void DeviceInput::closePad(int32_t instanceId) {
    if (!pad_ || instanceId != padId_) return;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
    // frame goes on reading these after the pad is gone; an old position would keep the player
    // walking or turning.
    padLeft_ = padRight_ = Vec2(0.0f);
    padFire_ = padAim_ = false;
    rig_.releaseAll(InputSource::GamePad);
    Log::info("game pad removed");
}

void DeviceInput::rumble(float low, float high, float seconds) {
    // Written as a negated test so that a NaN duration is turned away too.
    if (!pad_ || !(seconds > 0.0f)) return;
    const auto motor = [](float v) { return uint16_t(clamp01(std::isfinite(v) ? v : 0.0f) * 65535.0f); };
    // Strength 0.5 becomes 32767 of 65535, and a non-finite one becomes 0. The time is capped at 5
    // seconds, or 5000 ms, which also keeps an infinite one within the integer's range.
    SDL_GameControllerRumble(pad_, motor(low), motor(high), uint32_t(std::min(seconds, 5.0f) * 1000.0f));
}

}  // namespace kw
