#!/usr/bin/env python3
"""Checks one run's JSON report against the schema and against the XML
report of the same run, field by field.

    json_report_check.py SCHEMA JSON XML

Exit status: 0 when both hold, 1 with one line per disagreement, 77 when no
JSON Schema validator (python3-jsonschema) is installed.
"""
import json
import re
import sys
import xml.etree.ElementTree as ET

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed")
    sys.exit(77)

problems = []


def problem(where, text):
    problems.append(f"{where}: {text}")


def xml_chars(text):
    """The characters the XML report can carry: what XML 1.0 forbids is
    written as U+FFFD, and a parser reads every CR as LF."""
    out = []
    for c in text:
        o = ord(c)
        ok = o in (9, 10, 13) or 0x20 <= o < 0xD800 or 0xE000 <= o <= 0xFFFD or 0x10000 <= o <= 0x10FFFF
        out.append(c if ok else "\ufffd")
    return "".join(out).replace("\r\n", "\n").replace("\r", "\n")


class RawLines:
    """The XML file's lines, to tell a value cut at the line buffer (254
    characters a line) from one that differs."""

    def __init__(self, raw):
        self.lines = raw.decode("latin-1").split("\r\n")

    def cut_at(self, tag):
        opening = f"<{tag}>"
        return any(opening in line and len(line) + 2 >= 254 - 10 for line in self.lines)


def same_string(where, tag, xml_text, json_value, raw):
    xml_text = xml_text or ""
    expected = xml_chars(json_value if json_value is not None else "")
    if xml_text == expected:
        return
    if expected.startswith(xml_text) and raw.cut_at(tag):
        return
    problem(where, f"XML {xml_text!r}, JSON {json_value!r}")


def int32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value >= 1 << 31 else value


def xml_date_time(text):
    m = re.fullmatch(r"(-?\d+)/(-?\d+)/(-?\d+) (-?\d+):(-?\d+):(-?\d+)", text or "")
    return tuple(int(g) for g in m.groups()) if m else None


def same_time(where, xml_text, json_value):
    fields = xml_date_time(xml_text)
    if fields is None:
        problem(where, f"XML date-time {xml_text!r} is not year/month/day hour:minute:second")
        return
    if json_value is None:
        if fields[0] >= 1:
            problem(where, f"XML {xml_text!r}, JSON null")
        return
    m = re.fullmatch(r"(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})[+-]\d{2}:\d{2}", json_value)
    if not m or tuple(int(g) for g in m.groups()) != fields:
        problem(where, f"XML {xml_text!r}, JSON {json_value!r}")


def check_computer(element, doc, raw):
    computer = doc["computer"]
    if element is None:
        if computer is not None:
            problem("computer", "JSON has it, XML does not")
        return
    if computer is None:
        problem("computer", "XML has it, JSON does not")
        return
    for tag, key in (("Manufacturer", "manufacturer"), ("Model", "model")):
        text = element.findtext(tag)
        value = computer[key]
        same_string(f"computer.{key}", tag, text, "Not set" if value is None else value, raw)


def check_device_configuration(element, doc, raw):
    config = doc["deviceConfiguration"]
    if element is None or config is None:
        if (element is None) != (config is None):
            problem("deviceConfiguration", "present in only one report")
        return
    children = {child.tag: child for child in element}
    model = children.get("ModelID")
    same_string("deviceConfiguration.modelId", "ModelID", model.text if model is not None else None,
                config["modelId"], raw)
    for tag, key in (("Manufacturer", "manufacturer"), ("VoiceNumber", "voiceNumber"),
                     ("HardwareRevision", "hardwareRevision")):
        if tag in children:
            same_string(f"deviceConfiguration.{key}", tag, children[tag].text, config[key], raw)
        elif config[key] is not None:
            problem(f"deviceConfiguration.{key}", f"XML has no {tag}, JSON {config[key]!r}")
    for key in ("connectionType", "usbComposition", "firmwareVersion", "bootVersion", "priVersion"):
        if config[key] is not None:
            problem(f"deviceConfiguration.{key}", "the XML form does not read it, JSON has a value")
    if "Carrier" not in children:
        if config["result"] != "failed":
            problem("deviceConfiguration.result", "XML has no firmware information, JSON says ok")
        for key in ("carrier", "carrierId", "firmwareId", "gpsCapability", "region", "technology", "technologyId"):
            if config[key] is not None:
                problem(f"deviceConfiguration.{key}", "firmware information failed, JSON has a value")
        return
    if config["result"] != "ok":
        problem("deviceConfiguration.result", "XML has the firmware information, JSON says failed")
        return
    carrier = children["Carrier"].text or ""
    if (carrier == "Unkown") != (config["carrier"] is None) or (config["carrier"] and config["carrier"] != carrier):
        problem("deviceConfiguration.carrier", f"XML {carrier!r}, JSON {config['carrier']!r}")
    for tag, key in (("FirmwareId", "firmwareId"), ("Region", "region")):
        if int(children[tag].text) != int32(config[key]):
            problem(f"deviceConfiguration.{key}", f"XML {children[tag].text}, JSON {config[key]}")
    gps = children["GPSCapability"].text
    if {"Yes": True, "No": False}.get(gps) != config["gpsCapability"]:
        problem("deviceConfiguration.gpsCapability", f"XML {gps!r}, JSON {config['gpsCapability']!r}")
    technology = children["Technology"].text or ""
    expected = None if technology in ("", "Unknown") else technology
    if expected != config["technology"]:
        problem("deviceConfiguration.technology", f"XML {technology!r}, JSON {config['technology']!r}")
    known = {"ModelID", "Manufacturer", "VoiceNumber", "HardwareRevision", "Carrier", "FirmwareId",
             "GPSCapability", "Region", "Technology"}
    for tag in children:
        if tag not in known:
            problem("deviceConfiguration", f"XML element {tag} has no JSON field")


def check_read(tag, key, element, doc, raw):
    read = doc[key]
    if element is None or read is None:
        if (element is None) != (read is None):
            problem(key, "present in only one report")
        return
    if element.text == f"Failed to get {tag}":
        if read["result"] != "failed" or read["value"] is not None:
            problem(key, f"XML failed, JSON {read!r}")
        return
    if read["result"] != "ok":
        problem(key, f"XML {element.text!r}, JSON failed")
        return
    same_string(key, tag, element.text, read["value"], raw)


READINGS = (
    ("lte", "LTERssi", (("LteRsrp", "rsrp"), ("LteRsrq", "rsrq"), ("LteSnr", "snr"))),
    ("gsm", "GsmRssi", ()),
    ("wcdma", "WcdmaRssi", (("WcdmaEcio", "ecio"),)),
    ("cdma", "CdmaRssi", (("CdmaEcio", "ecio"),)),
    ("hdr", "HdrRssi", (("HdrEcio", "ecio"), ("HdrSinr", "sinr"), ("HdrIo", "io"))),
)


def check_samples(element, doc):
    sampling = doc["signalStrength"]
    if element is None or sampling is None:
        if (element is None) != (sampling is None):
            problem("signalStrength", "present in only one report")
        return
    # The XML writes one element per technology with a reading, or one
    # failure element per sample; a sample without readings writes nothing.
    expected = []
    for index, sample in enumerate(sampling["samples"]):
        if sample["result"] == "failed":
            expected.append((index, "failed", None))
            continue
        for key, rssi, others in READINGS:
            if sample[key] is not None:
                expected.append((index, key, sample))
    written = list(element)
    if len(written) != len(expected):
        problem("signalStrength", f"XML has {len(written)} entries, JSON gives {len(expected)}")
        return
    for child, (index, key, sample) in zip(written, expected):
        where = f"signalStrength.samples[{index}]"
        if key == "failed":
            if child.tag != "SignalStrength" or child.text != "Failed to get Signal Strength":
                problem(where, f"JSON failed, XML {child.tag} {child.attrib}")
            continue
        _, rssi, others = next(r for r in READINGS if r[0] == key)
        attributes = dict(child.attrib)
        json_time = sample["dateTime"]
        if "DateTime" in attributes:
            same_time(where + ".dateTime", attributes.pop("DateTime"), json_time)
        elif json_time is not None:
            problem(where + ".dateTime", "XML has none, JSON has one")
        wanted = {rssi: sample[key]["rssi"]}
        for attribute, field in others:
            wanted[attribute] = sample[key][field]
        got = {name: int(value) for name, value in attributes.items()}
        if child.tag != "SS" or got != wanted:
            problem(where + "." + key, f"XML {child.tag} {child.attrib}, JSON {sample[key]}")


def check_sweep(root, doc):
    sweep = doc["ftmSweep"]
    elements = [child for child in root if child.tag == "SingnalStrengthFTM"]
    left_failed = "Failed to take the device out of FTM" in "".join(
        (root.text or "") + "".join(child.tail or "" for child in root))
    if sweep is None:
        if elements or left_failed:
            problem("ftmSweep", "XML has a sweep, JSON does not")
        return
    if sweep["leftFtm"] == left_failed:
        problem("ftmSweep.leftFtm", f"JSON {sweep['leftFtm']}, XML says the modem stayed in FTM: {left_failed}")
    if not sweep["enteredFtm"]:
        texts = [(e.text or "").strip() for e in elements]
        if sweep["measurements"] or texts != ["Failed to set the device to FTM"]:
            problem("ftmSweep.enteredFtm", f"JSON false, XML {texts!r}")
        return
    if len(elements) != len(sweep["measurements"]):
        problem("ftmSweep.measurements", f"XML has {len(elements)}, JSON {len(sweep['measurements'])}")
        return
    threshold = sweep["thresholdDbm"]
    for index, (element, m) in enumerate(zip(elements, sweep["measurements"])):
        where = f"ftmSweep.measurements[{index}]"
        for attribute in ("Antenna", "Mode", "Band", "Channel", "Bandwidth"):
            key = attribute.lower()
            if int(element.get(attribute, "x")) != m[key]:
                problem(f"{where}.{key}", f"XML {element.get(attribute)}, JSON {m[key]}")
        dated = element.find("SS")
        shown = dated.get("SignalStrength") if dated is not None else (element.text or "").strip()
        if dated is not None:
            same_time(where + ".dateTime", dated.get("DateTime"), m["dateTime"])
        elif m["dateTime"] is not None:
            problem(where + ".dateTime", "XML has none, JSON has one")
        if m["result"] == "failed":
            if shown != "Failed to get Signal Strength FTM" or m["levelDbm"] is not None or m["verdict"] is not None:
                problem(where, f"JSON failed, XML {shown!r}")
            continue
        if threshold is None:
            if m["verdict"] is not None or shown != str(m["levelDbm"]):
                problem(where, f"XML {shown!r}, JSON level {m['levelDbm']} verdict {m['verdict']!r}")
            continue
        if shown.lower() != m["verdict"]:
            problem(where + ".verdict", f"XML {shown!r}, JSON {m['verdict']!r}")
        if (m["levelDbm"] <= threshold) != (m["verdict"] == "pass"):
            problem(where + ".verdict", f"{m['verdict']} for {m['levelDbm']} dBm against {threshold} dBm")


def main(schema_path, json_path, xml_path):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    with open(json_path, "rb") as f:
        raw_json = f.read()

    def no_constant(name):
        raise ValueError(f"{name} is not JSON")

    doc = json.loads(raw_json.decode("utf-8", errors="strict"), parse_constant=no_constant)
    validator = jsonschema.Draft202012Validator(schema)
    for error in sorted(validator.iter_errors(doc), key=lambda e: list(e.path)):
        problem("schema", f"{'/'.join(str(p) for p in error.path)}: {error.message}")
    if problems:
        return

    with open(xml_path, "rb") as f:
        raw_xml = f.read()
    root = ET.fromstring(raw_xml)
    raw = RawLines(raw_xml)
    if root.tag != "WWANDevice":
        problem("xml", f"root element {root.tag}")
        return
    known = {"DataTime", "Computer", "DeviceConfiguration", "IMEI", "ICCID", "SingnalStrengths",
             "SingnalStrengthFTM"}
    for child in root:
        if child.tag not in known:
            problem("xml", f"element {child.tag} has no JSON section")
    date_time = root.find("DataTime")
    if date_time is None:
        if doc["dateTime"] is not None:
            problem("dateTime", "XML has none, JSON has one")
    else:
        same_time("dateTime", date_time.text, doc["dateTime"])
    check_computer(root.find("Computer"), doc, raw)
    check_device_configuration(root.find("DeviceConfiguration"), doc, raw)
    check_read("IMEI", "imei", root.find("IMEI"), doc, raw)
    check_read("ICCID", "iccid", root.find("ICCID"), doc, raw)
    check_samples(root.find("SingnalStrengths"), doc)
    check_sweep(root, doc)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    try:
        main(*sys.argv[1:])
    except (ValueError, ET.ParseError, KeyError, TypeError) as error:
        problem("read", f"{type(error).__name__}: {error}")
    for line in problems:
        print(line)
    sys.exit(1 if problems else 0)
