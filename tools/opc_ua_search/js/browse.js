#!/usr/bin/env node
// Browse program of the OPC UA discovery library.
//
// Reads one JSON request from standard input (secrets travel there, never on the command
// line), browses the server from the Objects folder down and prints one JSON answer line on
// standard output:
//   {"ok":true,"variables":[{nameSpaceIndex, identifierType, numeric, stringname, guid,
//                            byteString (hex), displayName, dataType, accessLevel}, ...]}
//   {"ok":false,"error":"..."}
// The library kills this program when it overruns its time, so it keeps its own deadline a
// little shorter and answers with an error instead.
"use strict";

const {
    OPCUAClient,
    MessageSecurityMode,
    SecurityPolicy,
    UserTokenType,
    AttributeIds,
    BrowseDirection,
    NodeClassMask,
    NodeId,
    NodeIdType,
    resolveNodeId,
} = require("node-opcua");

// node-opcua logs through console; standard output carries only the answer.
console.log = console.info = console.warn = console.error;

const identityCodes = ["anonymous", "user", "certificate"];
const securityModes = [MessageSecurityMode.None, MessageSecurityMode.Sign, MessageSecurityMode.SignAndEncrypt];
const securityPolicies = [
    SecurityPolicy.None,
    SecurityPolicy.Basic128Rsa15,
    SecurityPolicy.Basic256,
    SecurityPolicy.Basic256Sha256,
    SecurityPolicy.Aes128_Sha256_RsaOaep,
    SecurityPolicy.Aes256_Sha256_RsaPss,
];

// Built-in data types (namespace 0 numeric ids) and the codes of the variable records.
const dataTypeCodes = new Map([
    [1, 0], [2, 1], [3, 2], [4, 3], [5, 4], [6, 5], [7, 6], [8, 7], [9, 8],
    [10, 9], [11, 10], [12, 11], [13, 12], [14, 13], [15, 14],
]);
const identifierTypeCodes = new Map([
    [NodeIdType.NUMERIC, 0], [NodeIdType.STRING, 3], [NodeIdType.GUID, 4], [NodeIdType.BYTESTRING, 5],
]);

// Keeps a misbehaving server from making the answer unbounded.
const MAX_NODES = 20000;
const READ_CHUNK = 500;

function readStdin() {
    return new Promise((resolve, reject) => {
        const chunks = [];
        process.stdin.on("data", (c) => chunks.push(c));
        process.stdin.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
        process.stdin.on("error", reject);
    });
}

function pemToDer(pem) {
    const body = String(pem).replace(/-----[^-]+-----/g, "").replace(/\s+/g, "");
    return Buffer.from(body, "base64");
}

function userIdentity(req) {
    switch (identityCodes[req.identity] ?? "certificate") {
        case "anonymous":
            return { type: UserTokenType.Anonymous };
        case "user":
            return { type: UserTokenType.UserName, userName: req.user ?? "", password: req.password ?? "" };
        default:
            return {
                type: UserTokenType.Certificate,
                certificateData: pemToDer(req.cert ?? ""),
                privateKey: String(req.key ?? ""),
            };
    }
}

// The references of every description, following continuation points when the server hands
// them out in parts.
async function browseReferences(session, descriptions) {
    const out = [];
    for (const result of await session.browse(descriptions)) {
        const refs = [...(result.references ?? [])];
        let point = result.continuationPoint;
        while (point && point.length > 0 && refs.length < MAX_NODES) {
            const more = await session.browseNext(point, false);
            refs.push(...(more.references ?? []));
            point = more.continuationPoint;
        }
        if (point && point.length > 0) await session.browseNext(point, true).catch(() => {});
        out.push(refs);
    }
    return out;
}

async function browseAll(session) {
    const seen = new Set();
    const variables = [];
    let level = [resolveNodeId("ObjectsFolder")];
    seen.add(level[0].toString());
    while (level.length > 0 && seen.size < MAX_NODES) {
        const results = [];
        for (let i = 0; i < level.length; i += READ_CHUNK) {
            const part = level.slice(i, i + READ_CHUNK).map((nodeId) => ({
                nodeId,
                referenceTypeId: "HierarchicalReferences",
                includeSubtypes: true,
                browseDirection: BrowseDirection.Forward,
                nodeClassMask: NodeClassMask.Object | NodeClassMask.Variable,
                resultMask: 0x3f,
            }));
            results.push(...(await browseReferences(session, part)));
        }
        const next = [];
        for (const refs of results) {
            for (const ref of refs) {
                const id = ref.nodeId;
                // Namespace 0 holds the standard's own nodes (the Server object and its
                // diagnostics), not the device's data.
                if (id.namespace === 0 || seen.has(id.toString()) || seen.size >= MAX_NODES) continue;
                seen.add(id.toString());
                next.push(id);
                if (ref.nodeClass === 2 /* Variable */) variables.push(id);
            }
        }
        level = next;
    }
    return variables;
}

const dataTypeCache = new Map();

// Maps a variable's data type to a record code, following the subtype chain up to a
// built-in type (UtcTime is a DateTime, an enumeration an Int32); -1 when none matches.
async function dataTypeCode(session, dataTypeId) {
    const key = dataTypeId.toString();
    if (dataTypeCache.has(key)) return dataTypeCache.get(key);
    let code = -1;
    let current = dataTypeId;
    for (let depth = 0; depth < 16 && current; depth++) {
        if (current.namespace === 0 && dataTypeCodes.has(current.value)) {
            code = dataTypeCodes.get(current.value);
            break;
        }
        if (current.namespace === 0 && current.value === 29 /* Enumeration */) {
            code = 5;
            break;
        }
        const r = await session.browse({
            nodeId: current,
            referenceTypeId: "HasSubtype",
            includeSubtypes: false,
            browseDirection: BrowseDirection.Inverse,
            nodeClassMask: 0,
            resultMask: 0x3f,
        });
        current = r.references && r.references.length > 0 ? r.references[0].nodeId : null;
    }
    dataTypeCache.set(key, code);
    return code;
}

function describeId(id) {
    const out = {
        identifierType: identifierTypeCodes.get(id.identifierType) ?? 0,
        numeric: 0,
        stringname: "",
        guid: "",
        byteString: "",
    };
    switch (id.identifierType) {
        case NodeIdType.NUMERIC:
            out.numeric = id.value >>> 0;
            break;
        case NodeIdType.STRING:
            out.stringname = String(id.value);
            break;
        case NodeIdType.GUID:
            out.guid = String(id.value).toUpperCase();
            break;
        case NodeIdType.BYTESTRING:
            out.byteString = Buffer.from(id.value).toString("hex");
            break;
    }
    return out;
}

async function describeVariables(session, ids) {
    const out = [];
    for (let i = 0; i < ids.length; i += READ_CHUNK) {
        const part = ids.slice(i, i + READ_CHUNK);
        const reads = [];
        for (const nodeId of part) {
            reads.push({ nodeId, attributeId: AttributeIds.DisplayName });
            reads.push({ nodeId, attributeId: AttributeIds.DataType });
            reads.push({ nodeId, attributeId: AttributeIds.UserAccessLevel });
        }
        const values = await session.read(reads);
        for (let j = 0; j < part.length; j++) {
            const [name, type, access] = values.slice(3 * j, 3 * j + 3);
            const typeId = type.value && type.value.value instanceof NodeId ? type.value.value : null;
            out.push({
                nameSpaceIndex: part[j].namespace,
                ...describeId(part[j]),
                displayName: name.value && name.value.value ? String(name.value.value.text ?? "") : "",
                dataType: typeId ? await dataTypeCode(session, typeId) : -1,
                accessLevel: access.value && typeof access.value.value === "number" ? access.value.value & 3 : 0,
            });
        }
    }
    return out;
}

async function run(req) {
    const client = OPCUAClient.create({
        applicationName: "OPC_UA_Search",
        endpointMustExist: false,
        securityMode: securityModes[req.securityMode] ?? MessageSecurityMode.SignAndEncrypt,
        securityPolicy: securityPolicies[req.securityPolicy] ?? SecurityPolicy.Aes256_Sha256_RsaPss,
        connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 200 },
        keepSessionAlive: false,
        requestedSessionTimeout: 20000,
        transportTimeout: Math.max(1000, (req.timeoutMs ?? 8000) - 500),
    });
    let session = null;
    try {
        await client.connect(req.url);
        session = await client.createSession(userIdentity(req));
        const ids = await browseAll(session);
        return await describeVariables(session, ids);
    } finally {
        if (session) await session.close().catch(() => {});
        await client.disconnect().catch(() => {});
    }
}

function answer(obj) {
    process.stdout.write(JSON.stringify(obj) + "\n", () => process.exit(0));
}

function errorText(e) {
    const text = e && e.message ? e.message : String(e);
    return text.split("\n")[0];
}

readStdin()
    .then((text) => {
        const req = JSON.parse(text);
        const limit = Math.max(1000, req.timeoutMs ?? 8000);
        const timer = setTimeout(() => answer({ ok: false, error: "The OPC UA server did not answer in time" }), limit);
        return run(req).then(
            (variables) => {
                clearTimeout(timer);
                answer({ ok: true, variables });
            },
            (e) => {
                clearTimeout(timer);
                answer({ ok: false, error: errorText(e) });
            },
        );
    })
    .catch((e) => answer({ ok: false, error: errorText(e) }));
