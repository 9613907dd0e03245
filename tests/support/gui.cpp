#include "tests/support/gui.h"

#include <cstdio>

#include "toolkit/toolkit.h"
#include "toolkit/windows/form_control.h"

void pumpFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        while (vexa::toolkit().pending()) vexa::toolkit().run();
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
    while (vexa::toolkit().pending()) vexa::toolkit().run();
}

namespace {

void sendKey(WORD virtualKey, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// PNG with stored (uncompressed) deflate blocks: big, but needs no library.
class PngWriter {
public:
    explicit PngWriter(FILE* file) : file(file) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }

    void write(const Screenshot& shot) {
        static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        fwrite(signature, 1, 8, file);
        std::vector<uint8_t> header;
        big(header, static_cast<uint32_t>(shot.width));
        big(header, static_cast<uint32_t>(shot.height));
        header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
        chunk("IHDR", header);

        std::vector<uint8_t> raw;
        for (int y = 0; y < shot.height; y++) {
            raw.push_back(0);
            for (int x = 0; x < shot.width; x++) {
                uint32_t p = shot.at(x, y);
                raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            }
        }
        std::vector<uint8_t> z = {0x78, 0x01};
        for (size_t at = 0; at < raw.size() || at == 0;) {
            size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
            z.push_back(at + n == raw.size() ? 1 : 0);
            z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
            z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
            at += n;
            if (n == 0) break;
        }
        uint32_t a = 1, b = 0;
        for (uint8_t byte : raw) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        big(z, b << 16 | a);
        chunk("IDAT", z);
        chunk("IEND", {});
    }

private:
    static void big(std::vector<uint8_t>& out, uint32_t v) {
        out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }

    void chunk(const char* type, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> out;
        big(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 4; i < out.size(); i++) crc = table[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
        big(out, crc ^ 0xFFFFFFFFu);
        fwrite(out.data(), 1, out.size(), file);
    }

    FILE* file;
    uint32_t table[256];
};

}  // namespace

void keyDown(WORD virtualKey) {
    sendKey(virtualKey, 0);
}

void keyUp(WORD virtualKey) {
    sendKey(virtualKey, KEYEVENTF_KEYUP);
}

void tapKey(WORD virtualKey) {
    keyDown(virtualKey);
    keyUp(virtualKey);
}

void typeText(const wchar_t* text) {
    for (; *text; text++) {
        INPUT input[2] = {};
        for (INPUT& stroke : input) {
            stroke.type = INPUT_KEYBOARD;
            stroke.ki.wScan = *text;
            stroke.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof input[0]);
    }
}

void clickAt(int x, int y, bool right) {
    SetCursorPos(x, y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof input[0]);
}

void click(HWND hwnd, bool right) {
    RECT rect = windowRect(hwnd);
    clickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, right);
}

Screenshot captureScreen() {
    Screenshot shot;
    shot.width = GetSystemMetrics(SM_CXSCREEN);
    shot.height = GetSystemMetrics(SM_CYSCREEN);
    shot.pixels.assign(static_cast<size_t>(shot.width) * shot.height, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, shot.width, shot.height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(shot.height), shot.pixels.data(), &info, DIB_RGB_COLORS);
    for (uint32_t& p : shot.pixels) p &= 0xFFFFFF;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

std::string saveArtifact(const Screenshot& shot, const char* name) {
    std::string directory = ZARVONA_ARTIFACTS_DIR;
    CreateDirectoryA(directory.c_str(), nullptr);
    std::string path = directory + "/" + name + ".png";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return "";
    PngWriter(file).write(shot);
    return fclose(file) == 0 ? path : "";
}

RECT windowRect(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

RECT clientRectOnScreen(HWND hwnd) {
    RECT rect = {};
    GetClientRect(hwnd, &rect);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT positionInParent(HWND control) {
    RECT rect = windowRect(control);
    POINT corner = {rect.left, rect.top};
    ScreenToClient(GetParent(control), &corner);
    return corner;
}

void TestButton::create(const char* text, uint32_t width, uint32_t height) {
    p.createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, width, height);
    p.useDefaultFont();
}
