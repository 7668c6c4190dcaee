#pragma once

// A small XML reader for the tests that check written SVG documents.

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <map>
#include <string>
#include <vector>

namespace testxml {

// One element of a small XML reader: enough to check that the document is well formed (every
// tag closed in order, attributes quoted) and to find elements and their attributes and text.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
};

inline bool parseXml(const std::string& doc, std::vector<Element>& elements) {
    std::vector<std::size_t> open; // indices into elements
    std::size_t i = 0;
    while (i < doc.size()) {
        if (doc[i] != '<') {
            const std::size_t next = doc.find('<', i);
            const std::string chunk = doc.substr(i, next - i);
            if (!open.empty()) {
                elements[open.back()].text += chunk;
            } else if (chunk.find_first_not_of(" \t\r\n") != std::string::npos) {
                return false; // text outside the root
            }
            i = next == std::string::npos ? doc.size() : next;
            continue;
        }
        const std::size_t end = doc.find('>', i);
        if (end == std::string::npos) {
            return false;
        }
        std::string tag = doc.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.empty()) {
            return false;
        }
        if (tag[0] == '?') {
            continue;
        }
        if (tag[0] == '/') {
            if (open.empty() || elements[open.back()].name != tag.substr(1)) {
                return false;
            }
            open.pop_back();
            continue;
        }
        const bool selfClosing = tag.back() == '/';
        if (selfClosing) {
            tag.pop_back();
        }
        Element e;
        std::size_t k = tag.find_first_of(" \t\n");
        e.name = tag.substr(0, k);
        while (k != std::string::npos && k < tag.size()) {
            k = tag.find_first_not_of(" \t\n", k);
            if (k == std::string::npos) {
                break;
            }
            const std::size_t eq = tag.find('=', k);
            if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"') {
                return false;
            }
            const std::size_t close = tag.find('"', eq + 2);
            if (close == std::string::npos) {
                return false;
            }
            e.attributes[tag.substr(k, eq - k)] = tag.substr(eq + 2, close - eq - 2);
            k = close + 1;
        }
        elements.push_back(e);
        if (!selfClosing) {
            open.push_back(elements.size() - 1);
        }
    }
    return open.empty() && !elements.empty() && elements[0].name == "svg";
}

inline std::vector<double> numbers(const std::string& s) {
    std::vector<double> result;
    std::string cleaned = s;
    for (std::size_t i = 0; i < cleaned.size(); ++i) {
        char& c = cleaned[i];
        // An exponent's 'e' follows a digit; every other letter is a command or a word.
        const bool exponent =
            (c == 'e' || c == 'E') && i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]));
        if ((std::isalpha(static_cast<unsigned char>(c)) && !exponent) || c == '(' || c == ')' ||
            c == ',') {
            c = ' ';
        }
    }
    std::istringstream in(cleaned);
    double v;
    while (in >> v) {
        result.push_back(v);
    }
    return result;
}

inline std::vector<const Element*> named(const std::vector<Element>& elements, const char* name) {
    std::vector<const Element*> result;
    for (const Element& e : elements) {
        if (e.name == name) {
            result.push_back(&e);
        }
    }
    return result;
}

} // namespace testxml
