/*
 * Turns typed header text into encoded words and pulls bare addresses out of address fields,
 * through GMime. GMime is initialised once, on the first call that needs it. Every string GMime
 * returns goes through taken, which copies it and frees it. Address text is parsed and each
 * address is set to UTF-8 before the list is written back encoded. Failures fall back to plain
 * text encoding.
 */
#include "store/HeaderEncode.h"

#include <gmime/gmime.h>

#include <mutex>

namespace {

void initGMime() {
    static std::once_flag once;
    // call_once makes concurrent first calls run g_mime_init only once.
    std::call_once(once, [] { g_mime_init(); });
}

// This takes ownership of a GLib-allocated string: null gives an empty string, and the pointer is
// freed either way.
std::string taken(char* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

} // namespace

bool hasEightBit(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127) return true;
    return false;
}

std::string encodeHeaderText(std::string_view text) {
    // Pure ASCII returns before GMime is initialised.
    if (!hasEightBit(text)) return std::string(text);
    initGMime();
    const std::string value(text);
    return taken(g_mime_utils_header_encode_text(nullptr, value.c_str(), "UTF-8"));
}

std::string encodeAddressText(std::string_view text) {
    if (!hasEightBit(text)) return std::string(text);
    // Without an address GMime would take the text for a group's name.
    if (text.find('@') == std::string_view::npos) return encodeHeaderText(text);
    initGMime();
    const std::string value(text);
    InternetAddressList* list = internet_address_list_parse(nullptr, value.c_str());
    if (!list) return encodeHeaderText(text);
    std::string out;
    if (internet_address_list_length(list) > 0) {
        // The user's charset for the names, not the smallest one GMime would pick.
        for (int i = 0; i < internet_address_list_length(list); ++i)
            internet_address_set_charset(internet_address_list_get_address(list, i), "UTF-8");
        // TRUE asks GMime to encode the names while writing the list.
        out = taken(internet_address_list_to_string(list, nullptr, TRUE));
    }
    g_object_unref(list);
    // A failed or empty result, or one still holding 8-bit bytes, is encoded as unstructured text
    // instead.
    return out.empty() || hasEightBit(out) ? encodeHeaderText(text) : out;
}

namespace {

void collectAddresses(InternetAddressList* list, std::vector<std::string>& out) {
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(a)) {
            // Members of a group are collected in place of the group itself.
            collectAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
            // Mailboxes without an address are skipped.
            if (addr && *addr) out.emplace_back(addr);
        }
    }
}

} // namespace

std::vector<std::string> headerAddresses(std::string_view field) {
    initGMime();
    std::vector<std::string> out;
    const std::string value(field);
    // Text that does not parse yields an empty vector.
    if (InternetAddressList* list = internet_address_list_parse(nullptr, value.c_str())) {
        collectAddresses(list, out);
        g_object_unref(list);
    }
    return out;
}
