#pragma once
#include <string>

// Journal filters, built by the command line for the journal download and the
// filter command. An identifier of 0 or an empty text filters nothing.
struct FilterSet {
    bool active = false;
    int operation = 0;
    int employee = 0;
    int address = 0;
    int document = 0;
    std::wstring ware;
    std::wstring barcode;
};

// The terminal's current operation, employee, address and document, each only when given.
struct SelectionSet {
    struct Value {
        bool given = false;
        int id = 0;
    };
    Value operation;
    Value employee;
    Value address;
    Value document;
};
